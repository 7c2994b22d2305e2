// A terminal for tests: keys come from a script, the screen is the model.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "console/console.hpp"

namespace testing_support {

// Thrown when the program asks for a key the script does not have.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the key script ran out") {}
};

class ScriptedTerminal : public console::Terminal {
 public:
  // Codes are handed out one per read; an extended key is written as 0 and
  // its second code, as getch() returns them.
  explicit ScriptedTerminal(std::vector<int> codes) : codes_(std::move(codes)) {}

  void present(console::Screen& screen, int bells) override {
    ++presents_;
    bells_ += bells;
    changed_rows_.push_back(screen.take_changed_rows());
  }
  int read_key(std::uint8_t (&codes)[2]) override {
    if (next_ >= codes_.size()) throw ScriptEnded();
    codes[0] = static_cast<std::uint8_t>(codes_[next_++]);
    return 1;
  }
  void hand_over() override { ++hand_overs_; }
  void take_back() override { ++take_backs_; }
  void release() override { ++releases_; }

  std::size_t keys_read() const { return next_; }
  int presents() const { return presents_; }
  int bells() const { return bells_; }
  int hand_overs() const { return hand_overs_; }
  int take_backs() const { return take_backs_; }
  int releases() const { return releases_; }
  // The rows changed before each present, one bit per row (bit 0 is row 1).
  const std::vector<std::uint32_t>& changed_rows() const { return changed_rows_; }

 private:
  std::vector<int> codes_;
  std::size_t next_ = 0;
  int presents_ = 0;
  int bells_ = 0;
  int hand_overs_ = 0;
  int take_backs_ = 0;
  int releases_ = 0;
  std::vector<std::uint32_t> changed_rows_;
};

}  // namespace testing_support
