/*
 * One gtest environment owns a single ScriptHost, its temporary data folder and a HostRecord that
 * the host's callbacks fill. SetUp creates the data folder with a Libs subfolder, then starts the
 * host with the running program's path, arguments including a non-ASCII one, and the recording
 * callbacks. Tests read Record() and the memo through MemoText. TearDown defines a GuiFini script
 * that prints and creates a marker file, shuts the host down, and checks that GuiFini ran, that
 * its output never reached the memo, and that the host stopped.
 */
#pragma once
// One interpreter for the whole test program, with callbacks that record
// what reaches the window. Shut down (GuiFini, finalisation) at the end.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "script_host.h"
#include "temp_dir.h"

struct HostRecord {
  std::deque<std::string> memo;
  std::vector<std::string> messages;
  std::vector<std::string> errors;  // of the scripts' event handlers
  // Each entry holds the prompt first and the title second.
  std::vector<std::pair<std::string, std::string>> queries;  // prompt, title
  // The query callback returns this value, so it stays nullopt unless a test sets an answer
  // beforehand.
  std::optional<std::string> answer;
  void Reset() {
    memo.clear();
    messages.clear();
    errors.clear();
    queries.clear();
    answer.reset();
  }
};

class HostEnvironment : public ::testing::Environment {
 public:
  static ScriptHost& Host() { return host_; }
  static HostRecord& Record() { return record_; }
  static const TempDir& DataDir() { return *dir_; }
  // The lambdas capture nothing and reach the static record directly, so the callbacks stay usable
  // for as long as the host holds them.
  static ScriptHostCallbacks Callbacks() {
    return {[](const std::string& line) { AppendMemoLine(record_.memo, line); },
            [](const std::string& prompt, const std::string& title) {
              record_.queries.emplace_back(prompt, title);
              return record_.answer;
            },
            [](const std::string& text) { record_.messages.push_back(text); },
            [](const std::string& text) { record_.errors.push_back(text); }};
  }
  // Each memo line is followed by a newline, so an empty memo gives an empty string.
  static std::string MemoText() {
    std::string all;
    for (const std::string& l : record_.memo) all += l + "\n";
    return all;
  }

  void SetUp() override {
    // The folder and its Libs subfolder exist before Start, because dataFolder points at them.
    dir_ = new TempDir;
    std::filesystem::create_directory(dir_->path() / "Libs");
    ScriptHostSettings settings;
    // On Linux, /proc/self/exe links to the running test binary.
    settings.programPath = std::filesystem::read_symlink("/proc/self/exe").string();
    settings.arguments = {settings.programPath, "--first", "\xe5\x9b\xbd"};
    settings.dataFolder = dir_->path();
    host_.Start(settings, Callbacks());
  }
  void TearDown() override {
    // GuiFini runs once more, after the window's callbacks are gone.
    std::filesystem::path mark = dir_->path() / "fini";
    host_.Execute("def GuiFini():\n    print('late output')\n    open(" + std::string("'") + mark.string() +
                  "', 'w').close()\n");
    // This runs after Execute, so the host looks up the GuiFini just defined.
    host_.ResolveScriptFunctions();
    // The memo size taken here must not grow, although the new GuiFini prints a line during
    // Shutdown.
    std::size_t before = record_.memo.size();
    EXPECT_EQ(host_.Shutdown(), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(mark)) << "GuiFini not called";
    EXPECT_EQ(record_.memo.size(), before) << "output after shutdown reached the memo";
    EXPECT_FALSE(host_.IsRunning());
    // The folder is deleted only after the marker check that reads from it.
    delete dir_;
  }

 private:
  // Static inline members give one host and one record that every test shares.
  static inline ScriptHost host_;
  static inline HostRecord record_;
  static inline TempDir* dir_ = nullptr;
};
