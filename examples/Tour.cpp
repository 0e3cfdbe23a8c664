#include <cstdio>

#include "ozn/support/Vector.h"

int main() {
    const double diagonal[3] = {1, 2, 2};
    double unit[3];
    std::printf("length %g\n", ozn::zqVecNrm(1e-12, diagonal, unit));
}
