// A child program for the process-start tests: writes its folder and each argument, one
// per line, into the file named by STUB_RECORD (or "stub_record.txt" in its folder), then
// ends with the status given by STUB_EXIT, or by the signal STUB_SIGNAL.
#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  const char* record = std::getenv("STUB_RECORD");
  std::ofstream out(record && *record ? record : "stub_record.txt", std::ios::binary);
  out << std::filesystem::current_path().string() << '\n';
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  out.close();
  if (const char* sig = std::getenv("STUB_SIGNAL")) std::raise(std::atoi(sig));
  const char* code = std::getenv("STUB_EXIT");
  return code ? std::atoi(code) : 0;
}
