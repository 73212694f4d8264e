// Test elements that count how many of them are alive, so that tests can see
// which elements a collection deletes.
#pragma once

#include "zeel_element.h"

class Tracked : public ZEEL_Element {
public:
    explicit Tracked(int value) : value(value) { ++alive; }
    Tracked(const Tracked& other) : ZEEL_Element(other), value(other.value), clone_of(&other) { ++alive; }
    ~Tracked() override { --alive; }
    ZEEL_Element* Clone() const override { return new Tracked(*this); }

    int value;
    const Tracked* clone_of = nullptr;
    static inline int alive = 0;
};

inline int ValueOf(const ZEEL_Element* e)
{
    return static_cast<const Tracked*>(e)->value;
}
