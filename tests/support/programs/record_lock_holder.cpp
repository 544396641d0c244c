// Holds the write lock of a record store database, as another process of
// the app would, until told to let go.
//
//   record_lock_holder <database file>
//
// Opens the database in WAL mode, takes the write lock and prints "locked".
// A line on standard input releases the lock ("released" is printed); the
// program then waits for the end of its input and exits.

#include <sqlite3.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {
int failWith(sqlite3 *db, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "no database");
    return 1;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: record_lock_holder <database file>\n");
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK)
        return failWith(db, "open");
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failWith(db, "journal mode");
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failWith(db, "lock");
    std::cout << "locked" << std::endl;

    std::string line;
    std::getline(std::cin, line);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failWith(db, "release");
    std::cout << "released" << std::endl;

    while (std::getline(std::cin, line)) {
    }
    sqlite3_close(db);
    return 0;
}
