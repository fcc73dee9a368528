// Where lingqiao-run's texts go: standard output and standard error, in the terminal's
// encoding. The texts handed in are GBK.
#pragma once

#include <string_view>

#include "text/text_helpers.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lingqiao {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Text for standard output and standard error. Its control characters other than line feeds
  // and tabs are written out ("\x1b"): what it quotes of scripts and devices must not move the
  // cursor, retitle the window or ring the bell.
  void Out(std::string_view gbk) { WriteOut(ShowControlCharacters(gbk, true)); }
  void Err(std::string_view gbk) { WriteErr(ShowControlCharacters(gbk, true)); }
  // The cursor movements of the live run-state lines, passed on as they are.
  void OutControl(std::string_view sequence) { WriteOut(sequence); }
  // Standard output is a terminal that takes cursor movements (for the live run-state lines).
  virtual bool Live() const = 0;
  // Standard error shows on the same screen as standard output.
  virtual bool ErrorOnSameScreen() const = 0;
  virtual int Columns() const = 0;

 protected:
  virtual void WriteOut(std::string_view gbk) = 0;
  virtual void WriteErr(std::string_view gbk) = 0;
};

// The process's own standard output and error: UTF-8 on POSIX; on Windows the console's own
// code page (wide writes to a console, the console's output code page into a pipe or file).
class Terminal : public TextSink {
 public:
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool Live() const override { return live_; }
  bool ErrorOnSameScreen() const override { return errorIsTerminal_; }
  int Columns() const override;

 protected:
  void WriteOut(std::string_view gbk) override;
  void WriteErr(std::string_view gbk) override;

 private:
  bool live_ = false;
  bool errorIsTerminal_ = false;
#ifdef _WIN32
  void Write(HANDLE handle, bool console, std::string_view gbk);
  HANDLE out_ = nullptr;
  HANDLE err_ = nullptr;
  bool outConsole_ = false;
  bool errConsole_ = false;
  DWORD savedOutMode_ = 0;
  bool restoreOutMode_ = false;
#endif
};

}  // namespace lingqiao
