// Another program at a library file, as a process of its own: takes the lock named on the command
// line ("read", "write" or "exclusive"; "open": the file only open, read once outside a
// transaction), says "held" on standard output, and keeps it until its standard input gives a
// line or closes. Exit code 1 when the lock could not be taken.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const char *kind = argv[2];
    const bool open = std::strcmp(kind, "open") == 0;
    const char *begin = std::strcmp(kind, "read") == 0    ? "BEGIN"
                        : std::strcmp(kind, "write") == 0 ? "BEGIN IMMEDIATE"
                                                          : "BEGIN EXCLUSIVE";
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        (!open && sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK))
        return 1;
    // A read transaction holds the file only once it has read; an open file is read once.
    if ((open || std::strcmp(kind, "read") == 0) &&
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
        return 1;
    std::puts("held");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) {
        // Closed: let go all the same.
    }
    if (!open)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
