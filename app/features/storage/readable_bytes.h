#pragma once

#include <QString>

// A byte count for people: B, KB, MB or GB in steps of 1024, one decimal below 10 and none
// from 10 on; an exact half rounds away from zero.
QString readableBytes(qint64 bytes);
