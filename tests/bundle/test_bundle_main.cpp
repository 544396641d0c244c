#include "tests/bundle/test_bundle.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {
std::map<std::string, TestBundle::Main> &registeredTests()
{
    static std::map<std::string, TestBundle::Main> tests;
    return tests;
}

std::string testName(const std::string &sourceFile)
{
    const std::string file = sourceFile.substr(sourceFile.find_last_of('/') + 1);
    return file.substr(0, file.find('.'));
}
} // namespace

bool TestBundle::add(const char *sourceFile, Main main)
{
    return registeredTests().emplace(testName(sourceFile), main).second;
}

// Usage: BUNDLE TEST [the test's own arguments]
int main(int argc, char *argv[])
{
    const auto test = argc > 1 ? registeredTests().find(argv[1]) : registeredTests().end();
    if (test == registeredTests().end()) {
        std::fprintf(stderr, "usage: %s TEST [arguments of the test]\nthe tests:\n", argv[0]);
        for (const auto &entry : registeredTests())
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    // The test runs under its own program name, as when it is a program of its
    // own: Qt takes the application's name, and the folders named after it,
    // from argv[0].
    const std::string program = argv[0];
    std::string name = program.substr(0, program.find_last_of('/') + 1) + test->first;
    std::vector<char *> arguments{name.data()};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return test->second(argc - 1, arguments.data());
}
