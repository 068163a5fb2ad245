// render-man-page VERSION DATE: prints tarrabel-render(1) as roff. Run at build time
// to make the man page the package ships.
#include <iostream>

#include "options/ManPage.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: render-man-page VERSION DATE\n";
        return 2;
    }
    std::cout << tarrabel::manPage(argv[1], argv[2]) << std::flush;
    return std::cout ? 0 : 1;
}
