// The most memory the process has held so far, in KB (one implementation per
// platform).
#pragma once

long long PeakMemoryKilobytes();
