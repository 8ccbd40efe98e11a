// A program for the runner's tests: it sits beside the test binary, writes "beside" and then
// every argument it received, one a line, into probe.out of the current directory, and ends
// with exit code 5.
#include <cstdio>

int main(int argc, char** argv) {
    std::FILE* out = std::fopen("probe.out", "w");
    if (!out) return 1;
    std::fputs("beside\n", out);
    for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
    return std::fclose(out) == 0 ? 5 : 1;
}
