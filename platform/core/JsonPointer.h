// JSON pointer tokens (RFC 6901) for the places error messages name: '~' and '/' in a key are
// written "~0" and "~1". Depends on the standard library only.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

class JsonPointer {
public:
    static std::string Token(std::string_view key) {
        std::string out;
        for (char c : key) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out += c;
        }
        return out;
    }
};

} // namespace Engine
