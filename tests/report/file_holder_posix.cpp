// Test helper: holds a file with a lock, as another program would, until told to stop.
//   file_holder hold FILE   takes an exclusive lock (as vorrel does on a file it replaces)
//   file_holder read FILE   takes a shared lock (as vorrel does on a file it reads)
// Prints "held" once the lock is taken, lets go when stdin ends or a line comes.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool exclusive = argc == 3 && std::strcmp(argv[1], "hold") == 0;
  const bool shared = argc == 3 && std::strcmp(argv[1], "read") == 0;
  if (!exclusive && !shared) {
    std::fprintf(stderr, "usage: file_holder hold|read FILE\n");
    return 2;
  }
  const int fd = open(argv[2], O_RDONLY);
  if (fd < 0 || flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  char line[16];
  (void)!std::fgets(line, sizeof line, stdin);
  close(fd);
  return 0;
}
