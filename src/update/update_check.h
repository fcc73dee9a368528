// The update notice. The publisher keeps a page that names the latest version and a download
// address between fixed markers; when that version differs from this program's, the user is
// told, the download page opens and the program ends. The page and the user's desktop are
// reached through two small interfaces, so every rule here runs without a network or a screen.
#pragma once

#include <string>
#include <string_view>

namespace lingqiao {

// The program's own version, compared with the page's as text, not as a number.
inline constexpr std::string_view kProgramVersion = "1.0";

class PageFetcher {
 public:
  virtual ~PageFetcher() = default;
  // The whole body of the page at `address`, whatever the status of the answer; empty when
  // the page cannot be had.
  virtual std::string Fetch(const std::string& address) = 0;
};

// What the notice does to the user's desktop. Texts are GBK.
class UpdateActions {
 public:
  virtual ~UpdateActions() = default;
  // Shows `text` under `title` with one OK button; returns once the user has closed it.
  virtual void ShowNotice(const std::string& text, const std::string& title) = 0;
  // Opens the download page in the default browser. Given only addresses IsWebAddress accepts.
  virtual void OpenAddress(const std::string& address) = 0;
  // Ends the program the way the user would, so that an unsaved script still gets its question.
  virtual void EndProgram() = 0;
};

// True for an address that starts with "http://" or "https://" (letters in any case), has
// something after that, and holds no blank (ASCII or full-width) and no control character.
// Only such an address is handed to the shell: a page that could name a program or a file to
// open would be a door into the user's PC.
bool IsWebAddress(std::string_view address);

// Reads the notice page at noticeAddress and acts on it, as the body of a worker thread. An
// empty noticeAddress (a build without one) skips the check; so does a page that cannot be
// read or names no version, or names this version.
void CheckForUpdate(const std::string& noticeAddress, PageFetcher& fetcher, UpdateActions& actions);

}  // namespace lingqiao
