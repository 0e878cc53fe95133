// Resource IDs of quorvane.rc (kept free of C++ so that windres reads it too).
#pragma once

#define QV_IDI_PROGRAM 1
