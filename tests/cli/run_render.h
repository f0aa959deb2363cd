#pragma once
// Runs the velmora-render program and collects its exit code and output.

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct RenderResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs velmora-render with `args` (already shell-quoted).
inline RenderResult RunRender(const std::string& args) {
  const std::string command = std::string("'") + VELMORA_RENDER_EXE + "' " + args + " 2>&1";
  RenderResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
