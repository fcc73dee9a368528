/*
 * Builds the elements of the simulated screen from a stack of pages, where the back of the stack
 * is the page in front, and changes that stack and the page state in answer to taps, swipes, keys
 * and text. Elements turns the front page into a list through one builder per page kind, and
 * PopupElements gives the dialog's list. Tap hit-tests whichever list is in front and acts on the
 * element's action. Scene holds the shared state: the browser field's text and focus, the
 * contacts' scroll, the late text and extra buttons for app pages, and the popup's timer. Times
 * are read from steady_clock at each call, so late text and the popup appear without any ticking.
 */
#include "scene.h"

#include <algorithm>
#include <iterator>

#include "utf8_text.h"

namespace lingqiao::sim {
namespace {

constexpr std::string_view kLauncherPackage = "com.android.launcher3";
constexpr int kIconColumns = 4;
constexpr int kIconCellWidth = 170;
constexpr int kIconCellHeight = 190;
constexpr int kIconLeft = 20;
constexpr int kIconTop = 120;
constexpr int kIconRowGap = 20;
constexpr Rect kTitleBar{0, kStatusBarHeight, kScreenWidth, 152};
constexpr int kListItemHeight = 110;

// The contacts, in the list's order: 40 of them, so that most are below the screen's end until
// the list is swiped up.
constexpr const char* kContacts[] = {
    "安然", "白雪", "曹阳", "陈晨", "邓超", "丁宁", "杜鹃", "范冰", "方圆", "高峰",
    "郭靖", "韩梅", "何静", "胡军", "黄磊", "江涛", "金鑫", "孔明", "雷雨", "李娜",
    "梁爽", "林峰", "刘洋", "陆毅", "罗兰", "马丽", "孟飞", "宁静", "潘阳", "钱进",
    "秦岚", "任重", "沈腾", "宋佳", "孙悦", "唐嫣", "王芳", "吴凡", "谢娜", "张伟",
};
constexpr int kContactsCount = static_cast<int>(std::size(kContacts));
constexpr Rect kListArea{0, kTitleBar.bottom, kScreenWidth, kScreenHeight};
// 40 rows of 110 pixels make 4400 pixels, and the list area is 1280 - 152 = 1128 high. So the list
// scrolls at most 3272 pixels, the point where the last row's bottom meets the screen's bottom.
constexpr int kContactsMaxScroll = kContactsCount * kListItemHeight - (kListArea.bottom - kListArea.top);

// The popup: a dialog in the middle of the screen, its message above its one button.
constexpr Rect kPopupBox{60, 480, 660, 800};
constexpr Rect kPopupMessage{90, 520, 630, 640};
constexpr Rect kPopupButton{240, 680, 480, 770};

// AddHome cycles through these by icon index, so the ninth icon takes the first colour again.
const uint32_t kIconColours[] = {0x607d8b, 0x1e88e5, 0x43a047, 0xfb8c00,
                                 0x00897b, 0xe53935, 0x8e24aa, 0x6d4c41};

Element TextView(std::string text, std::string_view package, Rect bounds, ElementStyle style) {
  Element e;
  e.text = std::move(text);
  e.className = "android.widget.TextView";
  e.packageName = std::string(package);
  e.bounds = bounds;
  e.style = style;
  return e;
}

Element Button(std::string text, std::string_view package, Rect bounds, std::string resourceId, ElementAction action) {
  // A button is a clickable, focusable TextView with an action, and Tap switches on that action.
  Element e = TextView(std::move(text), package, bounds, ElementStyle::kButton);
  e.className = "android.widget.Button";
  e.resourceId = std::move(resourceId);
  e.action = action;
  e.clickable = true;
  e.focusable = true;
  return e;
}

void AddHome(std::vector<Element>& out, const PackageList& packages) {
  int index = 0;
  for (const PackageInfo* app : packages.LauncherApps()) {
    // Four columns of 170 starting at x 20 end at 700, and rows step by 210 from y 120. For
    // example, index 5 is column 1, row 1, with its cell at (190, 330).
    const int column = index % kIconColumns;
    const int row = index / kIconColumns;
    const int left = kIconLeft + column * kIconCellWidth;
    const int top = kIconTop + row * (kIconCellHeight + kIconRowGap);
    // A sixth row would start at 1170 and end at 1360, past 1280, so at most 20 icons show and
    // later apps get no icon.
    if (top + kIconCellHeight > kScreenHeight) break;
    Element icon = TextView(app->label, kLauncherPackage,
                            Rect{left, top, left + kIconCellWidth, top + kIconCellHeight},
                            ElementStyle::kIcon);
    icon.clickable = true;
    icon.focusable = true;
    icon.action = ElementAction::kOpenApp;
    icon.target = app->name;
    icon.colour = kIconColours[index % std::size(kIconColours)];
    out.push_back(std::move(icon));
    ++index;
  }
}

void AddTitle(std::vector<Element>& out, std::string title, std::string_view package) {
  Element e = TextView(std::move(title), package, Rect{32, kTitleBar.top, 688, kTitleBar.bottom},
                       ElementStyle::kTitle);
  e.resourceId = "android:id/title";
  out.push_back(std::move(e));
}

void AddSettings(std::vector<Element>& out) {
  AddTitle(out, "设置", kSettingsPackage);
  const char* items[] = {"WLAN", "蓝牙", "显示", "声音", "应用", "存储", "电池", "关于手机"};
  // Eight rows of 110 run from 152 to 1032. They are clickable but have no action, so tapping one
  // changes nothing.
  int top = kTitleBar.bottom;
  for (const char* item : items) {
    Element e = TextView(item, kSettingsPackage, Rect{0, top, kScreenWidth, top + kListItemHeight},
                         ElementStyle::kListItem);
    e.resourceId = "android:id/title";
    e.clickable = true;
    out.push_back(std::move(e));
    top += kListItemHeight;
  }
}

void AddBrowser(std::vector<Element>& out, const std::string& fieldText, bool focused,
                const std::string& message) {
  Element field;
  field.text = fieldText;
  field.hint = "搜索或输入网址";
  field.resourceId = "com.android.browser:id/url";
  field.className = "android.widget.EditText";
  field.packageName = std::string(kBrowserPackage);
  field.bounds = Rect{16, 56, 560, 136};
  field.style = ElementStyle::kEditField;
  field.action = ElementAction::kFocusField;
  field.clickable = true;
  field.focusable = true;
  field.focused = focused;
  out.push_back(std::move(field));

  out.push_back(Button("前往", kBrowserPackage, Rect{576, 56, 704, 136}, "com.android.browser:id/go", ElementAction::kGo));

  out.push_back(TextView(message.empty() ? "欢迎使用浏览器" : message, kBrowserPackage,
                         Rect{40, 600, 680, 680}, ElementStyle::kBodyText));
}

void AddApp(std::vector<Element>& out, const PackageList& packages, std::string_view package,
            const std::string& lateText, const std::vector<PageButton>& buttons) {
  const std::string label = AppLabel(packages, package);
  AddTitle(out, label, package);
  out.push_back(TextView(label, package, Rect{40, 600, 680, 680}, ElementStyle::kBodyText));
  if (!lateText.empty()) {
    out.push_back(TextView(lateText, package, Rect{40, 720, 680, 800}, ElementStyle::kBodyText));
  }
  // The buttons come after the page's own elements, so HitTest, which searches from the back,
  // finds them first where they overlap.
  for (const PageButton& b : buttons) {
    Element e = TextView(b.text, package, b.bounds, ElementStyle::kButton);
    e.className = "android.widget.Button";
    e.clickable = true;
    e.focusable = true;
    e.colour = b.colour;
    // Their action stays kNone, so Tap finds them and then does nothing.
    e.ownColour = true;
    out.push_back(std::move(e));
  }
}

// The rows that show at least in part, each cut to the list's area as uiautomator gives the
// bounds of a row half off the screen.
void AddContacts(std::vector<Element>& out, int scroll) {
  AddTitle(out, "联系人", kContactsPackage);
  for (int i = 0; i < kContactsCount; ++i) {
    // At scroll 0, row 10 runs from 1252 to 1362 and is cut at 1280, while row 11 starts at 1362
    // and is skipped, so eleven rows show. At the greatest scroll, 3272, row 39 ends exactly at
    // 1280.
    const int top = kListArea.top + i * kListItemHeight - scroll;
    const int bottom = top + kListItemHeight;
    if (bottom <= kListArea.top || top >= kListArea.bottom) continue;
    Element e = TextView(kContacts[i], kContactsPackage,
                         Rect{0, std::max(top, kListArea.top), kScreenWidth, std::min(bottom, kListArea.bottom)},
                         ElementStyle::kListItem);
    e.resourceId = "com.android.contacts:id/name";
    e.clickable = true;
    out.push_back(std::move(e));
  }
}

// Removes the last UTF-8 character, as the delete key does.
void DeleteLastCharacter(std::string& text) {
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text.back());
    text.pop_back();
    // Continuation bytes have the form 10xxxxxx. They are popped until a byte of another form, the
    // character's first, has gone too, so a three-byte character takes three steps. An empty text
    // stays empty.
    if ((c & 0xc0) != 0x80) break;
  }
}

}  // namespace

std::string AppLabel(const PackageList& packages, std::string_view packageName) {
  const PackageInfo* info = packages.Find(packageName);
  if (info != nullptr && !info->label.empty()) return info->label;
  return std::string(packageName);
}

const Element* HitTest(const std::vector<Element>& elements, int x, int y) {
  // Searching from the back returns the element added last, which is also drawn last and so sits
  // on top.
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    if (it->clickable && it->bounds.Contains(x, y)) return &*it;
  }
  return nullptr;
}

// The home page at stack_[0] is never removed: Key, Open and Close all leave the first page in
// place.
Scene::Scene() { stack_.push_back(Page{PageKind::kHome, std::string(kLauncherPackage)}); }

void Scene::SetLateText(std::string text, long ms) {
  lateText_ = std::move(text);
  lateAfter_ = std::chrono::milliseconds(ms);
}

std::vector<Element> Scene::Elements(const PackageList& packages) const {
  std::vector<Element> out;
  const Page& page = Current();
  switch (page.kind) {
    case PageKind::kHome:
      AddHome(out, packages);
      break;
    case PageKind::kSettings:
      AddSettings(out);
      break;
    case PageKind::kBrowser:
      AddBrowser(out, fieldText_, fieldFocused_, browserMessage_);
      break;
    case PageKind::kContacts:
      AddContacts(out, contactsScroll_);
      break;
    case PageKind::kApp: {
      // The delay counts from the page's openedAt. Open sets that only when it pushes a new page,
      // so bringing an open app to the front does not restart the delay.
      const bool late = !lateText_.empty() && std::chrono::steady_clock::now() - page.openedAt >= lateAfter_;
      AddApp(out, packages, page.packageName, late ? lateText_ : std::string(), buttons_);
      break;
    }
  }
  return out;
}

void Scene::SetPopup(std::string text, long everyMs) {
  popupText_ = std::move(text);
  popupEvery_ = std::chrono::milliseconds(everyMs);
  // The popup first shows everyMs from now; with 0 it shows at once.
  popupSince_ = std::chrono::steady_clock::now();
}

bool Scene::PopupShowing() const {
  return !popupText_.empty() && std::chrono::steady_clock::now() - popupSince_ >= popupEvery_;
}

std::vector<Element> Scene::PopupElements() const {
  std::vector<Element> out;
  if (!PopupShowing()) return out;
  const std::string& package = Current().packageName;
  Element box = TextView("", package, kPopupBox, ElementStyle::kDialog);
  box.className = "android.widget.FrameLayout";
  box.resourceId = "android:id/content";
  out.push_back(std::move(box));
  Element message = TextView(popupText_, package, kPopupMessage, ElementStyle::kBodyText);
  message.resourceId = "android:id/message";
  out.push_back(std::move(message));
  out.push_back(Button("关闭", package, kPopupButton, "android:id/button1", ElementAction::kClosePopup));
  return out;
}

void Scene::Swipe(int x1, int y1, int /*x2*/, int y2) {
  // A swipe moves the list only with no popup, on the contacts page, and when it starts inside the
  // list area; x2 plays no part.
  if (PopupShowing() || Current().kind != PageKind::kContacts || !kListArea.Contains(x1, y1)) return;
  // Moving the finger up scrolls the list further. For example, a swipe from y 1000 to 400 adds
  // 600, and the sum is clamped to 0..3272.
  contactsScroll_ = std::clamp(contactsScroll_ + (y1 - y2), 0, kContactsMaxScroll);
}

void Scene::Tap(int x, int y, const PackageList& packages) {
  const bool popup = PopupShowing();
  // Hit-testing the same lists that are drawn and dumped keeps taps in line with what a script
  // sees.
  const std::vector<Element> elements = popup ? PopupElements() : Elements(packages);
  const Element* hit = HitTest(elements, x, y);
  if (hit == nullptr) return;
  switch (hit->action) {
    case ElementAction::kClosePopup:
      // Restarting the timer hides the popup until popupEvery_ has passed again.
      popupSince_ = std::chrono::steady_clock::now();
      break;
    case ElementAction::kOpenApp:
      Open(hit->target);
      break;
    case ElementAction::kFocusField:
      fieldFocused_ = true;
      break;
    case ElementAction::kGo:
      Go();
      break;
    case ElementAction::kNone:
      break;
  }
}

void Scene::Go() {
  fieldFocused_ = false;
  // An empty field clears the message, so the page shows its welcome text again.
  browserMessage_ = fieldText_.empty() ? "" : "正在打开：" + fieldText_;
}

void Scene::Key(int code) {
  switch (code) {
    case kKeyHome:
      // Only the pages go. The browser's text and message stay until Close, and the contacts'
      // scroll stays until the list is pushed anew.
      stack_.resize(1);
      break;
    case kKeyBack:
      if (stack_.size() > 1) stack_.pop_back();
      break;
    case kKeyEnter:
      if (Current().kind == PageKind::kBrowser && fieldFocused_) Go();
      break;
    case kKeyDelete:
      if (Current().kind == PageKind::kBrowser && fieldFocused_) DeleteLastCharacter(fieldText_);
      break;
    default:
      break;
  }
}

void Scene::Type(std::string_view text) {
  if (Current().kind != PageKind::kBrowser || !fieldFocused_) return;
  // The app gets the text as Java decodes it: a byte that is not UTF-8 becomes U+FFFD.
  while (!text.empty()) {
    // A length of 0 turns the front byte into one replacement character; any other length copies
    // the whole sequence.
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      fieldText_ += "\xef\xbf\xbd";
      text.remove_prefix(1);
    } else {
      fieldText_ += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
}

void Scene::Open(std::string_view packageName) {
  // Opening the launcher closes every page above home.
  if (packageName == kLauncherPackage) {
    stack_.resize(1);
    return;
  }
  PageKind kind = PageKind::kApp;
  if (packageName == kSettingsPackage) kind = PageKind::kSettings;
  if (packageName == kBrowserPackage) kind = PageKind::kBrowser;
  if (packageName == kContactsPackage) kind = PageKind::kContacts;
  // An app that is open already comes to the front with the pages above it closed.
  const auto it = std::find_if(stack_.begin() + 1, stack_.end(),
                               [&](const Page& p) { return p.packageName == packageName; });
  if (it != stack_.end()) {
    // For example, a stack of home, settings, browser becomes home, settings after Open(settings).
    stack_.erase(it + 1, stack_.end());
  } else {
    stack_.push_back(Page{kind, std::string(packageName)});
    if (kind == PageKind::kContacts) contactsScroll_ = 0;  // a list opened anew starts at its top
  }
  // Every open of the browser, whether new or brought to the front, focuses its field.
  if (kind == PageKind::kBrowser) fieldFocused_ = true;
}

void Scene::Close(std::string_view packageName) {
  const auto it = std::find_if(stack_.begin() + 1, stack_.end(),
                               [&](const Page& p) { return p.packageName == packageName; });
  // The package's first page and every page above it close, including other apps' pages. With no
  // such page, it equals end and nothing is erased.
  stack_.erase(it, stack_.end());
  if (packageName == kBrowserPackage) {
    fieldText_.clear();
    browserMessage_.clear();
    fieldFocused_ = false;
  }
}

}  // namespace lingqiao::sim
