#pragma once
// Shared set-up of the widget tests: the account UI's headless player with the test area-code table in the
// package ({"R886":"+886","R86":"+86","R852":"+852","R1":"+1"}, option 0 "+886"), the table loader the
// install sets, the root made and the widget bench (WidgetBench.h) under it, one frame stepped. UseTable
// serves another table text (or none) in place of the package's, through the account UI's asset loader.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/plinth/TaiwanAreaCodeFacade.h"
#include "accountui/tests/AccountUiFixture.h"
#include "accountui/tests/WidgetBench.h"
#include "accountui/widgets/AreaCodeJsonLoader.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "testkit/UiDriver.h"

namespace accountuitest {

inline constexpr const char* kAreaCodes = R"({"R886":"+886","R86":"+86","R852":"+852","R1":"+1"})";

// The headless player of `profile` (the package written here) with kAreaCodes in its package and the table
// loader the install sets, as every journey and the widget tests start.
inline std::unique_ptr<AccountUiHarness> HarnessWithAreaCodes(AccountUiHarness::Profile profile) {
    auto ui = std::make_unique<AccountUiHarness>(profile, false);
    ui->Package().Bundle().Text("Taiwan", kAreaCodes);
    ui->Package().Write();
    TaiwanAreaCodeFacade::UseLoader(std::make_shared<AreaCodeJsonLoader>());
    return ui;
}

class WidgetTest : public AccountUiTest {
protected:
    void SetUp() override {
        VAvivozozo::Secrets::Reset();
        Clear();
        ui = HarnessWithAreaCodes(AccountUiHarness::Profile::None);
        root = OLUIManager::OrlanAccount();
        bench = engine::Template::FromJsonText(widgetbench::BenchJson())->Instantiate(root);
        driver = std::make_unique<testkit::UiDriver>(root);
        ui->Step();
    }
    void TearDown() override {
        driver.reset();
        AccountUiTest::TearDown();
        TaiwanAreaCodeFacade::UseLoader(std::make_shared<AreaCodeJsonLoader>());
    }
    // The package's assets, but `table` (none: missing) as the area-code table, read again at the next use.
    void UseTable(std::optional<std::string> table) {
        struct TableReader : ABLoadAsset {
            std::optional<std::string> text;
            std::unique_ptr<engine::TextAsset> asset;
            engine::Asset* Load(std::string_view path, const engine::AssetType& type) override {
                if (path != AreaCodeJsonLoader::kAssetPath) return ABLoadAsset::Load(path, type);
                if (!text) return nullptr;
                asset = std::make_unique<engine::TextAsset>(engine::ToBytes(*text));
                return asset.get();
            }
        };
        auto reader = std::make_shared<TableReader>();
        reader->text = std::move(table);
        AssetLoader::SetLoadAsset(reader);
        TaiwanAreaCodeFacade::UseLoader(std::make_shared<AreaCodeJsonLoader>());
    }
    template <class T>
    T* Get(std::string_view path) const {
        engine::GameObject* o = bench->Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    engine::ui::InputField* Field(std::string_view path) const { return Get<engine::ui::InputField>(path); }
    engine::ui::Dropdown* AreaCodes() const { return Get<engine::ui::Dropdown>("DropdownAreaCode"); }
    std::string Caption() const { return AreaCodes()->captionText->GetText(); }

    engine::GameObject* root = nullptr;
    engine::GameObject* bench = nullptr;
    std::unique_ptr<testkit::UiDriver> driver;
};

}  // namespace accountuitest
