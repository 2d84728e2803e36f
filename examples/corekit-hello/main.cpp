// corekit-hello: a message, an observable value, an easing curve, a range, and a record saved as
// JSON and loaded back. Run with a folder to keep the save in (else the user's data folder).
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "corekit/math/Easer.h"
#include "corekit/math/IntRange.h"
#include "corekit/patterns/Message.h"
#include "corekit/patterns/Value.h"
#include "corekit/persistence/IData.h"
#include "corekit/persistence/JsonSaver.h"
#include "platform/reflect/Fields.h"
#include "platform/serialization/NrbfCodec.h"
#include "platform/services/AppPaths.h"

namespace {

struct Progress : CoreKit::IData {
    int32_t level = 0;
    std::string player;

    void Init() override {
        level = 1;
        player = "newcomer";
    }
    void Reflect(Engine::Fields& f) {
        f("level", level);
        f("player", player);
    }
};

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc > 1) Engine::AppPaths::SetDataDirOverride(argv[1]);
        std::printf("application name: %s\n", Engine::AppPaths::ApplicationName().c_str());
        std::printf("binary library: %s\n", Engine::NrbfCodec::DefaultLibrary().c_str());

        Message<std::string> greeted;
        greeted.AddListener([](const std::string& who) { std::printf("hello, %s\n", who.c_str()); });
        greeted.Send("CoreKit");

        Value<int> score(0);
        score.AddChangeListener([](int now) { std::printf("score changed to %d\n", now); });
        score.Set(10);
        score.Set(10); // no change: nobody is told

        CoreKit::Easer easer;
        easer.SetEaseType(CoreKit::Easing::EaseType::QuadraticEaseInOut);
        easer.SetDuration(1);
        for (int step = 0; step < 4; ++step)
            easer.Update(0.25f);
        std::printf("eased to %.3f at time %.2f\n", easer.InterpolatedValue(), easer.Time());

        const CoreKit::IntRange dice(1, 6);
        std::printf("range [1, 6] clamps 9 to %d\n", dice.Clamp(9));

        CoreKit::JsonSaver<Progress> saver;
        Progress progress = saver.Load(); // a first run writes the Init() record
        progress.level += 1;
        saver.Save(progress);
        const Progress again = saver.Load();
        std::printf("saved level %d for %s in %s\n", again.level, again.player.c_str(), saver.GetPath().c_str());
        return again.level == progress.level ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corekit-hello: %s\n", e.what());
        return 1;
    }
}
