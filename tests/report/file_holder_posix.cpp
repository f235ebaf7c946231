// Test helper: holds a file open with an exclusive lock, as another program would, until told to stop.
//   file_holder hold FILE   prints "held" once the lock is taken, lets go when stdin ends or a line comes.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "hold") != 0) {
    std::fprintf(stderr, "usage: file_holder hold FILE\n");
    return 2;
  }
  const int fd = open(argv[2], O_RDONLY);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
