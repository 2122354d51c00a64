#include "portfoliodb/report_queries.h"

#include <gtest/gtest.h>
