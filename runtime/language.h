// The language's forms in their order: statement forms and value functions, collected from the features.
#pragma once

class Language {
public:
    static const Language& instance();
};
