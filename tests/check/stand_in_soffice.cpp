// A stand-in for LibreOffice's soffice.exe: "converts" the last argument by copying what follows
// its first four bytes to OUTDIR\NAME.rtf, so that vorrel-check.exe's lookup can be tried; a
// source that begins with "HANG" makes it write OUTDIR to SOURCE.outdir and wait for ever, for
// the time limit and for Ctrl+C.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  std::string outdir;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--outdir") outdir = argv[i + 1];
  }
  if (outdir.empty() || argc < 2) return 1;
  const std::string source = argv[argc - 1];
  const size_t name_at = source.find_last_of("\\/") + 1;
  const std::string stem = source.substr(name_at, source.rfind('.') - name_at);
  std::ifstream in(source, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (content.starts_with("HANG")) {
    std::ofstream(source + ".outdir") << outdir;
    Sleep(INFINITE);
  }
  CreateDirectoryA(outdir.c_str(), nullptr);
  std::ofstream out(outdir + "\\" + stem + ".rtf", std::ios::binary);
  out << content.substr(content.size() < 4 ? content.size() : 4);
  return out ? 0 : 1;
}
