#include "app/run.hpp"

namespace fernlark {

int run_fernlark() { return 0; }

}  // namespace fernlark
