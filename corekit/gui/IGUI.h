// IGUI: one row of the on-screen value debugger, drawn on each immediate-GUI pass.
// Sits at the library's global scope beside the pattern classes. Depends on nothing.
#pragma once

class IGUI {
public:
    virtual ~IGUI() = default;
    virtual void DrawRow() = 0;
};
