// store-run start|exit FOLDER: the store's part of one program run on a program folder, for the
// end-to-end store checks (store_runs.sh). "start" runs the steps at the start of a run, prints the
// user name the login window would show and closes the connection, leaving the file as a run that was
// killed at that point leaves it; "exit" runs the steps at the end of a run.
#include <cstdio>
#include <cstring>
#include <string>

#include "store/diary_store.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "start") != 0 && std::strcmp(argv[1], "exit") != 0)) {
    std::fprintf(stderr, "usage: store-run start|exit FOLDER\n");
    return 2;
  }
  store::DiaryStore diary(argv[2]);
  if (std::strcmp(argv[1], "exit") == 0) {
    diary.CloseAtEnd();
    return 0;
  }
  // A diary that does not open shows no name, as the login window then does.
  std::string name;
  if (diary.OpenAtStart().ok()) {
    const jet::Result<store::UserAccount> user = diary.FirstUser();
    if (user.ok()) name = user->name;
  }
  std::printf("%s\n", name.c_str());
  return 0;
}
