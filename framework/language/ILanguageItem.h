#pragma once
// ILanguageItem: anything the language manager refreshes when the language changes (the localised UI items).
class ILanguageItem {
public:
    virtual ~ILanguageItem() = default;
    // Re-reads the item's text in the current language.
    virtual void Refresh() = 0;
};
