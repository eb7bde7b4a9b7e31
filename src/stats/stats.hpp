#pragma once
// Everything the statistics page draws from: the snapshot and the figures.
#include "stats/all_time.hpp"
#include "stats/last_seven_days.hpp"
#include "stats/local_date_time.hpp"
#include "stats/local_time.hpp"
#include "stats/recent_intentions.hpp"
#include "stats/snapshot.hpp"
#include "stats/streak.hpp"
#include "stats/weeks.hpp"
