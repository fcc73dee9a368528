// What the simulated screen shows: a home screen of labelled icons, the settings page, a browser
// page with an address field, the contacts' list that scrolls, and a plain page for any other
// app; over them, now and then, a popup. The picture (screen_png) and the UI dump (ui_dump) are
// both drawn from Elements() and PopupElements(), so they always agree.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packages.h"

namespace lingqiao::sim {

inline constexpr int kScreenWidth = 720;
inline constexpr int kScreenHeight = 1280;
inline constexpr int kStatusBarHeight = 40;

inline constexpr int kKeyHome = 3;
inline constexpr int kKeyBack = 4;
inline constexpr int kKeyEnter = 66;
inline constexpr int kKeyDelete = 67;

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

enum class ElementStyle { kIcon, kTitle, kListItem, kEditField, kButton, kBodyText, kDialog };
enum class ElementAction { kNone, kOpenApp, kFocusField, kGo, kClosePopup };

struct Element {
  std::string text;
  std::string resourceId;
  std::string className;
  std::string packageName;
  Rect bounds;
  ElementStyle style = ElementStyle::kBodyText;
  ElementAction action = ElementAction::kNone;
  std::string target;  // kOpenApp: the package it opens
  std::string hint;    // kEditField: shown while the text is empty
  bool clickable = false;
  bool focusable = false;
  bool focused = false;
  uint32_t colour = 0;  // kIcon: the icon's colour, 0xRRGGBB; kButton: see ownColour
  bool ownColour = false;  // kButton: drawn in `colour`, not the accent
};

// A button an app page shows besides its own (lingqiao-sim --button).
struct PageButton {
  std::string text;  // UTF-8
  uint32_t colour = 0;
  Rect bounds;
};

enum class PageKind { kHome, kSettings, kBrowser, kContacts, kApp };

struct Page {
  PageKind kind = PageKind::kHome;
  std::string packageName;  // the app the page belongs to
  std::chrono::steady_clock::time_point openedAt = std::chrono::steady_clock::now();
};

// The topmost clickable element under the point, or nullptr.
const Element* HitTest(const std::vector<Element>& elements, int x, int y);

class Scene {
 public:
  Scene();

  const Page& Current() const { return stack_.back(); }
  std::vector<Element> Elements(const PackageList& packages) const;

  // While the popup shows, a tap reaches the popup only, as a dialog takes the touches.
  void Tap(int x, int y, const PackageList& packages);
  // A swipe that is not a tap: the contacts' list scrolls by as much as the finger moved up.
  void Swipe(int x1, int y1, int x2, int y2);
  void Key(int code);
  // Types into the field that has the focus; without one the text goes nowhere.
  void Type(std::string_view text);
  // Brings the app's page to the front, as its launcher icon or `am start` does.
  void Open(std::string_view packageName);
  // The app's process is gone (data cleared, uninstalled): its pages close and its state resets.
  void Close(std::string_view packageName);

  const std::string& FieldText() const { return fieldText_; }

  // Every app page (not home, settings or the browser) shows `text` (UTF-8) as a line of its
  // own once it has been in front for `ms`, as a page that loads slowly; empty: never.
  void SetLateText(std::string text, long ms);
  // Every app page shows these buttons too, over its own elements; tapping one does nothing
  // but tap it.
  void SetButtons(std::vector<PageButton> buttons) { buttons_ = std::move(buttons); }

  // A popup (a dialog with `text` (UTF-8) and a 关闭 button) over whatever page is in front,
  // `everyMs` after the start and again `everyMs` after each time 关闭 closed it; empty text:
  // never. While it shows, the UI dump holds the popup alone, as uiautomator dumps the window
  // in front, and the picture shows it over the page, dimmed.
  void SetPopup(std::string text, long everyMs);
  bool PopupShowing() const;
  // The popup's elements while it shows; none otherwise.
  std::vector<Element> PopupElements() const;
 private:
  void Go();

  std::vector<Page> stack_;  // stack_[0] is the home screen
  std::string fieldText_;
  bool fieldFocused_ = false;
  std::string browserMessage_;
  std::string lateText_;
  std::chrono::milliseconds lateAfter_{0};
  std::vector<PageButton> buttons_;
  int contactsScroll_ = 0;  // how far the contacts' list has moved up, in pixels
  std::string popupText_;
  std::chrono::milliseconds popupEvery_{0};
  std::chrono::steady_clock::time_point popupSince_;  // the start, or the last close
};

// The label the launcher gives a package, or the package name.
std::string AppLabel(const PackageList& packages, std::string_view packageName);

}  // namespace lingqiao::sim
