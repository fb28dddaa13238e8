#pragma once
#include "machine/parameters/MachineParameters.h"

// The values of the shipped default parameter file: a 2500 x 1600 mm table with
// one knife head (head 0: X, Y, its lift axis Z and its rotary axis A). The file
// data/KRVParameters/VazovEduz.ini is this record as the saver writes it;
// write_default_parameter_file regenerates it.
MachineParameters DefaultMachineParameters();
