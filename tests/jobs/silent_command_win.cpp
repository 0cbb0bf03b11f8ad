// Stands in for a command that hung: prints nothing, writes nothing and never ends by itself.
#include <windows.h>

int main() {
    ::Sleep(INFINITE);
    return 0;
}
