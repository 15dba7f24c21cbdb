/*
 * Registers the concrete component; its fields and operations come from DescribeBase.
 */
#include "vehicles/TarvexCarManagement.h"

void TarvexCarManagement::Describe(engine::TypeBuilder<TarvexCarManagement>& t) {
    t.Name("TarvexCarManagement");
    DescribeBase(t);
}
