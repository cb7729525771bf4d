// Compiled as a part of the tutor that includes a header of a part above it
// (FENCE_HEADER): the part's fence must stop the compiler.
#include FENCE_HEADER

int main() { return 0; }
