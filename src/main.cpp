#include "app/run.hpp"

int main() { return fernlark::run_fernlark(); }
