#include "language.h"

const Language& Language::instance() {
    static const Language language;
    return language;
}
