// A scripted host for the engines that show lines and ask questions (see
// support/fortio_host.h): it answers from a list and keeps the transcript as
// the console would have shown it. While one is alive it is the engine's host;
// the host it replaced comes back when it goes.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "fortio_host.h"

namespace test_fixture {

template <class Host>
class scripted_terminal : public Host {
 public:
  explicit scripted_terminal(std::vector<std::string> answers = {})
      : answers_(answers.begin(), answers.end()), replaced_(fortio::installed_host<Host>::set(this)) {}
  ~scripted_terminal() override { fortio::installed_host<Host>::set(replaced_); }
  scripted_terminal(const scripted_terminal&) = delete;
  scripted_terminal& operator=(const scripted_terminal&) = delete;

  void line(std::string_view text) override { transcript += std::string(text) + "\n"; }
  void prompt(std::string_view text) override {
    transcript += text;
    prompts.emplace_back(text);
  }
  bool answer(std::string& text) override {
    if (answers_.empty()) return false;
    text = answers_.front();
    answers_.pop_front();
    return true;
  }
  // What the console would show: every line, each question left open for
  // its answer (which the console echoes no more than this does).
  std::string transcript;
  std::vector<std::string> prompts;

 protected:
  std::deque<std::string> answers_;

 private:
  Host* replaced_;
};

}  // namespace test_fixture
