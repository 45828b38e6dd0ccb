#include <cstdio>

// The program the user starts. It has no window yet: it says so and exits cleanly.
int main()
{
    std::puts("Sorelle: the main window is not available in this build yet.");
    return 0;
}
