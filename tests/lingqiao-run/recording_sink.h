// A text sink that keeps what lingqiao-run's pieces write, off a terminal unless told.
#pragma once

#include <string>
#include <string_view>

#include "run_display.h"

namespace lingqiao::testing {

class RecordingSink : public TextSink {
 public:
  explicit RecordingSink(bool live = false, int columns = 80) : live_(live), columns_(columns) {}
  void WriteOut(std::string_view gbk) override { out += gbk; }
  void WriteErr(std::string_view gbk) override { err += gbk; }
  bool Live() const override { return live_; }
  bool ErrorOnSameScreen() const override { return live_; }
  int Columns() const override { return columns_; }
  std::string out, err;

 private:
  bool live_;
  int columns_;
};

}  // namespace lingqiao::testing
