// kvsql: the stand-in agent's database client (see kvsql.h).
#include <iostream>

#include "kvsql.h"

int main(int argc, char** argv)
{
    return kvsql::Main(argc, argv, std::cin, std::cout, std::cerr);
}
