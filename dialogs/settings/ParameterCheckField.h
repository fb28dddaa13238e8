#pragma once
// One check box of a settings dialog bound to a flag of the machine parameter set, which the set
// keeps either as an int or as a bool.
#include <variant>

#include "machine/parameters/MachineParameters.h"

struct ParameterCheckField {
    int id;
    const char* defaultText;
    int text;  // language text; 0: none
    std::variant<int MachineParameters::*, bool MachineParameters::*> stored;

    int Get(const MachineParameters& p) const {
        if (const auto* member = std::get_if<int MachineParameters::*>(&stored))
            return p.**member;
        return p.*std::get<bool MachineParameters::*>(stored) ? 1 : 0;
    }
    void Set(MachineParameters& p, int value) const {
        if (const auto* member = std::get_if<int MachineParameters::*>(&stored))
            p.** member = value;
        else
            p.*std::get<bool MachineParameters::*>(stored) = value != 0;
    }
};
