#pragma once
// A range between two limits declared beside a field, for editing tools: it has no behaviour at run time.
//
//   static constexpr MinMaxRangeAttribute kSpawnDelayRange{0.5f, 3};
struct MinMaxRangeAttribute {
    float minLimit = 0;
    float maxLimit = 0;
    constexpr MinMaxRangeAttribute(float minLimit_, float maxLimit_)
        : minLimit(minLimit_), maxLimit(maxLimit_) {}
};
