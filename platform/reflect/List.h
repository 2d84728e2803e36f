// Engine::List<T>: a std::vector that object-graph formats keep as a growable list (items, size,
// version) where a std::vector is kept as a plain array; everything else treats both alike.
// Depends on the standard library.
#pragma once

#include <vector>

namespace Engine {

template <class T> class List : public std::vector<T> {
public:
    using std::vector<T>::vector;
};

} // namespace Engine
