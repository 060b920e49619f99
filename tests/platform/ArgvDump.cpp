// Test helper: writes what it was started with into the file named by its first
// argument: one line per further argument, then the working directory and the
// value of QT_QPA_PLATFORM.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 3;
    for (int i = 2; i < argc; ++i)
        std::fprintf(out, "arg:%s\n", argv[i]);
    char cwd[4096];
    std::fprintf(out, "cwd:%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    std::fprintf(out, "qpa:%s\n", qpa ? qpa : "");
    std::fclose(out);
    return 0;
}
