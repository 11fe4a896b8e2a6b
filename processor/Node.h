#pragma once

/** One slot of the node table. A cleared slot is { false, 440, 0 }. */
struct Node
{
    bool active;
    float frequencyHz;
    float gainDb;
};

constexpr Node kClearedNode { false, 440.0f, 0.0f };
