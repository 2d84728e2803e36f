// A headless world with what the game's controllers expect around them: the
// input system on a 1536-pixel-wide screen, a HUD with its labels and four
// panels, an input panel, a main camera, and the data folder in a temp dir.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "corekit/input/InputPanel.h"
#include "game/assembly/EndGame.h"
#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/line/Wood.h"
#include "game/line/WoodManager.h"
#include "platform/input/Input.h"
#include "platform/input/PointerScript.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/RenderAssets.h"
#include "platform/services/AppPaths.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "tests/common/ScratchDir.h"

namespace GameTesting {

using namespace Engine;

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths::SetDataDirOverride(dataDir);
        KeyValueStore::Close();
        input.SetScreenSize(1536, 2048);
        world.clock().fixedDeltaTime = 0.02;
    }
    void TearDown() override {
        KeyValueStore::Close();
        AppPaths::SetDataDirOverride({});
    }

    // The HUD: labels and the four panels, in index order.
    UIManager& MakeHud() {
        auto& obj = world.CreateObject("HUD");
        auto& ui = obj.AddComponent<UIManager>();
        for (auto* label : {&ui.levelText, &ui.levelCompleteText, &ui.levelFailText, &ui.point}) {
            *label = world.CreateObject("label").AddComponent<TextLabel>();
        }
        for (int i = 0; i < 4; ++i)
            ui.generalPanels.emplace_back(world.CreateObject("panel" + std::to_string(i)));
        return ui;
    }
    CoreKit::InputPanel& MakeInputPanel() {
        auto& obj = world.CreateObject("InputPanel");
        obj.AddComponent<Image>();
        return obj.AddComponent<CoreKit::InputPanel>();
    }
    Camera& MakeCamera() { return world.CreateObject("Main Camera").AddComponent<Camera>(); }

    Ref<Mesh> Box(const Vector3& size) {
        auto mesh = MeshPrimitives::Cube();
        std::vector<Vector3> scaled = mesh->vertices();
        for (auto& v : scaled)
            v *= size;
        mesh->SetVertices(std::move(scaled));
        mesh->RecalculateBounds();
        return Ref<Mesh>(&RenderAssets::Of(world).Keep(std::move(mesh)));
    }
    Ref<Material> WoodMaterial(int32_t texSize = 64) {
        auto tex = std::make_unique<Texture2D>(texSize, texSize, Color(0.87f, 0.72f, 0.53f));
        Texture2D& t = RenderAssets::Of(world).Keep(std::move(tex));
        auto mat = std::make_unique<Material>();
        mat->SetMainTexture(Ref<Texture2D>(&t));
        return Ref<Material>(&RenderAssets::Of(world).Keep(std::move(mat)));
    }
    // A holder with a workpiece below it, at `at`.
    Wood& MakePiece(const Vector3& at, const Vector3& size = {0.5f, 0.5f, 0.5f}, Transform* parent = nullptr) {
        auto& holder = world.CreateObject("holder");
        if (parent) holder.transform().SetParent(parent, false);
        holder.transform().SetPosition(at);
        auto& piece = world.CreateObject("piece");
        piece.SetTag("Player");
        piece.transform().SetParent(&holder.transform(), false);
        piece.AddComponent<MeshFilter>().mesh = Box(size);
        piece.AddComponent<MeshRenderer>().SetSharedMaterial(WoodMaterial());
        piece.AddComponent<BoxCollider>().size = size;
        return piece.AddComponent<Wood>();
    }
    // A workpiece at the scene root, without the holder every piece should have.
    Wood& MakeLoosePiece(const Vector3& at) {
        Wood& w = MakePiece(at);
        Transform* holder = w.transform().parent();
        w.transform().SetParent(nullptr, true);
        world.DestroyNow(holder->sceneObject());
        return w;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.RunFrame(0.02);
    }
    std::vector<nlohmann::json> AnalyticsLines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dataDir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line));
        return out;
    }

    ScratchDir dataDir{"woodline-game"};
    // Declared before input, which is constructed from it; destruction runs in reverse, so the
    // input goes first.
    World world;
    Input input{world};
};

} // namespace GameTesting
