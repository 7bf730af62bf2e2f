/*
 * Registers the settings, region, language and link commands on a command registry. Each command's
 * arguments are bound to shared objects that its callback also captures, so parsing fills them
 * before the callback reads them. The settings commands list, print and change keys of the
 * preference table as text or JSON, and show hidden keys only as set or not. The region and
 * language commands change the region service and the stored interface language, then print the
 * result. The link command prints the video ID of a URL.
 */
#include "app/commands/AppCommands.h"

#include "app/KNAppDelegate.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataFolderService.h"
#include "core/PreferenceKeys.h"
#include "core/PreferenceTable.h"
#include "core/Preferences.h"
#include "core/YCApplication.h"
#include "core/YCRegionService.h"
#include "app/commands/SettingWriter.h"
#include "platform/cli/ValueJson.h"
#include "platform/foundation/LanguageSwitcher.h"

#include <iomanip>
#include <memory>
#include <ostream>

namespace kinora {

namespace {

using platform::cli::CommandContext;
using platform::cli::kFailure;
using platform::cli::kSuccess;
using platform::cli::kUsage;

bool isHidden(const PreferenceDefinition& definition)
{
    return definition.visibility == PreferenceVisibility::Hidden;
}

// A hidden key's value is never read here, so it cannot be printed by mistake.
nlohmann::json settingJson(const PreferenceDefinition& definition)
{
    // The default is computed for every key, hidden ones included; only the current value is
    // withheld from hidden keys.
    nlohmann::json setting {
        { "key", definition.key },
        { "type", preferenceTypeName(definition.type) },
        { "default", platform::cli::toJson(definition.defaultValue()) },
        { "storedOnFirstRead", definition.policy == DefaultPolicy::StoredOnFirstRead },
        { "owner", definition.owner },
    };
    if (isHidden(definition)) {
        setting["hidden"] = true;
        setting["set"] = Preferences::hiddenValueIsSet(definition.key);
    } else {
        setting["value"] = platform::cli::toJson(Preferences::objectForKey(definition.key));
    }
    return setting;
}

std::string settingText(const PreferenceDefinition& definition)
{
    if (isHidden(definition))
        return Preferences::hiddenValueIsSet(definition.key) ? "(set, hidden)" : "(not set)";
    // The same rendering that set uses when it echoes the value it wrote.
    return platform::cli::displayText(Preferences::objectForKey(definition.key));
}

// Downloads go into the folder the destination names; a name of no folder would send
// them nowhere the user chose. The folders screen only ever offers existing folders.
std::optional<int> refuseMissingDestination(CommandContext& context, const std::string& key, const std::string& value)
{
    if (key != keys::kCacheDestination)
        return std::nullopt;
    // Uses the folder service of the shared store when one exists; otherwise it obtains one from
    // StoreServices::create for this check.
    const auto store = StoreServices::shared() ? StoreServices::shared() : StoreServices::create();
    if (store.folder->folderExists(value))
        return std::nullopt;
    // A missing folder is a usage error, reported before anything is written.
    return context.fail("no folder named \"" + value + "\" (see `folders list`)", kUsage);
}

void registerSettings(platform::cli::CommandRegistry& registry)
{
    // The group has no action of its own; list, get and set attach to it through this pointer.
    auto* settings = registry.addCommand("settings", "Show and change the preferences", nullptr);

    registry.addCommand("list", "List every setting with its value", [](CommandContext& context) {
        auto all = nlohmann::json::array();
        for (const auto& definition : preferenceTable()) {
            // With JSON every entry is collected and emitted once as {"settings": [...]};
            // otherwise one line is printed per key.
            if (context.json()) {
                all.push_back(settingJson(definition));
                continue;
            }
            // Keys are left-aligned in a 56-column field; setw pads but never cuts, so a longer
            // key just pushes its value further right.
            context.out() << std::left << std::setw(56) << definition.key << ' ' << settingText(definition) << '\n';
        }
        if (context.json())
            context.emit({ { "settings", all } });
        return kSuccess;
    }, settings);

    // The parser writes the KEY argument into this shared string, and the callback, which holds
    // the same pointer, reads it when the command runs.
    auto key = std::make_shared<std::string>();
    auto* get = registry.addCommand("get", "Print one setting", [key](CommandContext& context) {
        const auto* definition = findPreference(*key);
        if (!definition)
            return context.fail("unknown setting \"" + *key + "\" (see `settings list`)", kUsage);
        if (context.json())
            context.emit(settingJson(*definition));
        else
            context.out() << settingText(*definition) << '\n';
        return kSuccess;
    }, settings);
    get->add_option("KEY", *key, "The setting's key")->required();

    auto setKey = std::make_shared<std::string>();
    auto setValue = std::make_shared<std::string>();
    auto* set = registry.addCommand("set", "Change one setting", [setKey, setValue](CommandContext& context) {
        // The text is parsed by the key's type first, so a value of the wrong type, such as "abc"
        // for an integer key, fails before the folder check and nothing is written.
        auto parsed = Preferences::parseUserValue(*setKey, *setValue);
        if (!parsed)
            return context.fail(parsed.error().localizedDescription(), kUsage);
        if (auto refused = refuseMissingDestination(context, *setKey, *setValue))
            return *refused;
        SettingWriter::write(*setKey, *parsed);
        if (context.json())
            context.emit(settingJson(*findPreference(*setKey)));
        else
            context.out() << *setKey << " = " << platform::cli::displayText(*parsed) << '\n';
        return kSuccess;
    }, settings);
    set->add_option("KEY", *setKey, "The setting's key")->required();
    set->add_option("VALUE", *setValue, "YES / NO, a number, or a text")->required();
}

struct RegionOptions {
    bool list { false };
    bool none { false };
    std::string name;
};

void registerRegion(platform::cli::CommandRegistry& registry)
{
    auto options = std::make_shared<RegionOptions>();
    // --list wins over everything and changes nothing; --none together with a name is refused;
    // with neither, the current region is only printed. For example, `region DE` resolves through
    // regionNamed, stores that region and prints it with its code.
    auto* region = registry.addCommand("region", "Show or choose the content region", [options](CommandContext& context) {
        auto& service = YCRegionService::sharedInstance();
        if (options->list) {
            if (context.json()) {
                auto regions = nlohmann::json::array();
                for (const auto& name : service.keys())
                    regions.push_back({ { "name", name }, { "code", service.regionDict().at(name).stringValue() } });
                context.emit({ { "regions", regions } });
            } else {
                for (const auto& name : service.keys())
                    context.out() << service.regionDict().at(name).stringValue() << "  " << name << '\n';
            }
            return kSuccess;
        }
        if (options->none && !options->name.empty())
            return context.fail("give a region name or --none, not both", kUsage);
        if (options->none) {
            service.setRegion(std::nullopt);
        } else if (!options->name.empty()) {
            const auto name = service.regionNamed(options->name);
            if (!name)
                return context.fail("unknown region \"" + options->name + "\" (see `region --list`)", kUsage);
            service.setRegion(*name);
        }
        // Read back after any change, so the output shows what the service now holds; JSON gives
        // null for a missing name or code.
        const auto name = service.region();
        const auto code = service.regionCode();
        if (context.json()) {
            context.emit({ { "region", name ? nlohmann::json(*name) : nlohmann::json(nullptr) },
                { "code", code ? nlohmann::json(*code) : nlohmann::json(nullptr) } });
        } else if (name) {
            context.out() << *name << " (" << code.value_or("no code") << ")\n";
        } else {
            // With no region chosen, the localized "All" is printed.
            context.out() << platform::LanguageSwitcher::shared().localizedString("All") << " (no region)\n";
        }
        return kSuccess;
    });
    region->add_flag("--list", options->list, "List the regions and their codes");
    region->add_flag("--none", options->none, "Choose no region");
    region->add_option("NAME", options->name, "A region name or code as listed, e.g. Germany or DE");
}

struct LanguageOptions {
    bool list { false };
    std::optional<int> index;
};

void registerLanguage(platform::cli::CommandRegistry& registry)
{
    auto options = std::make_shared<LanguageOptions>();
    auto* language = registry.addCommand("language", "Show or choose the interface language", [options](CommandContext& context) {
        // A fresh KNAppDelegate is built for this command alone; initLocaleSystem loads the table
        // and titles it needs, and a selection writes the same stored preference the window's
        // picker writes.
        auto delegate = std::make_shared<KNAppDelegate>();
        delegate->initLocaleSystem();
        const auto& titles = delegate->availableLanguageTitles();
        if (options->index) {
            // Bounds are checked here because selectLanguageAtIndex ignores bad indexes silently:
            // with three titles, index 3 or -1 fails with the usage code.
            if (*options->index < 0 || static_cast<std::size_t>(*options->index) >= titles.size())
                return context.fail("no language at index " + std::to_string(*options->index) + " (see `language --list`)", kUsage);
            delegate->selectLanguageAtIndex(*options->index);
        }
        // Read after any selection, so it reports the new choice; picking the language that is
        // already current changes nothing.
        const int current = delegate->currentLanguageIndex();
        if (context.json()) {
            auto languages = nlohmann::json::array();
            for (std::size_t i = 0; i < titles.size(); ++i) {
                languages.push_back({ { "index", i }, { "title", titles[i] },
                    { "value", delegate->availableLanguages()[i]["value"].stringValue() } });
            }
            // An empty table gives an empty title rather than an index into no titles.
            nlohmann::json document = { { "current", current }, { "title", titles.empty() ? "" : titles[static_cast<std::size_t>(current)] } };
            if (options->list)
                document["languages"] = languages;
            context.emit(document);
            return kSuccess;
        }
        if (options->list) {
            for (std::size_t i = 0; i < titles.size(); ++i)
                context.out() << (static_cast<int>(i) == current ? "* " : "  ") << i << "  " << titles[i] << '\n';
        } else if (!titles.empty()) {
            context.out() << titles[static_cast<std::size_t>(current)] << '\n';
        }
        return kSuccess;
    });
    language->add_flag("--list", options->list, "List the languages with their indexes");
    language->add_option("INDEX", options->index, "Choose the language at this index");
}

void registerLink(platform::cli::CommandRegistry& registry)
{
    auto url = std::make_shared<std::string>();
    auto* link = registry.addCommand("link", "Print the video ID of a link, as the application intercepts it", [url](CommandContext& context) {
        // An unrecognised URL fails without the usage code that the other commands give for bad
        // arguments.
        const auto id = YCApplication::videoIDOfLink(*url);
        if (!id)
            return context.fail("not a video link");
        if (context.json())
            context.emit({ { "videoID", *id } });
        else
            context.out() << *id << '\n';
        return kSuccess;
    });
    link->add_option("URL", *url, "The link")->required();
}

} // namespace

void registerAppCommands(platform::cli::CommandRegistry& registry)
{
    registerSettings(registry);
    registerRegion(registry);
    registerLanguage(registry);
    registerLink(registry);
}

} // namespace kinora
