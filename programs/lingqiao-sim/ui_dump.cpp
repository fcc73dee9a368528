/*
 * Builds uiautomator-style XML: a root FrameLayout that spans the screen and names the current
 * page's package, holding one child node per element of the front window. NodeAttributes writes
 * the attributes in a fixed order, with text before bounds, and escapes each string value through
 * XmlAttribute. Attributes the scene does not model are constants.
 */
#include "ui_dump.h"

namespace lingqiao::sim {
namespace {

const char* Bool(bool value) { return value ? "true" : "false"; }

// {10,20,30,40} becomes "[10,20][30,40]".
std::string Bounds(const Rect& r) {
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "][" + std::to_string(r.right) +
         "," + std::to_string(r.bottom) + "]";
}

std::string NodeAttributes(int index, const Element& e) {
  std::string out = "index=\"" + std::to_string(index) + "\"";
  out += " text=\"" + XmlAttribute(e.text) + "\"";
  out += " resource-id=\"" + XmlAttribute(e.resourceId) + "\"";
  out += " class=\"" + XmlAttribute(e.className) + "\"";
  out += " package=\"" + XmlAttribute(e.packageName) + "\"";
  out += " content-desc=\"\"";
  out += " checkable=\"false\" checked=\"false\"";
  out += std::string(" clickable=\"") + Bool(e.clickable) + "\"";
  out += " enabled=\"true\"";
  out += std::string(" focusable=\"") + Bool(e.focusable) + "\"";
  out += std::string(" focused=\"") + Bool(e.focused) + "\"";
  out += " scrollable=\"false\" long-clickable=\"false\"";
  out += " password=\"false\" selected=\"false\"";
  out += " bounds=\"" + Bounds(e.bounds) + "\"";
  return out;
}

}  // namespace

std::string XmlAttribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // Encoding newlines keeps each node on a single line; every other byte, UTF-8 included, is
      // copied unchanged.
      case '\n': out += "&#10;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string DumpUi(const Scene& scene, const PackageList& packages) {
  Element root;
  root.className = "android.widget.FrameLayout";
  root.packageName = scene.Current().packageName;
  root.bounds = Rect{0, 0, kScreenWidth, kScreenHeight};

  std::string out = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>";
  out += "<hierarchy rotation=\"0\">\n";
  out += "<node " + NodeAttributes(0, root) + ">\n";
  // Children are numbered from 0, the same index as the root's.
  int index = 0;
  // The window in front: the popup while it shows, else the page.
  const std::vector<Element> popup = scene.PopupElements();
  // A showing popup replaces the page's elements entirely.
  for (const Element& e : popup.empty() ? scene.Elements(packages) : popup) {
    out += "<node " + NodeAttributes(index++, e) + " />\n";
  }
  out += "</node>\n</hierarchy>";
  return out;
}

}  // namespace lingqiao::sim
