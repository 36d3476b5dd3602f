/*
 * Builds the board's objects from a set of pictures and colours. DefaultBoardArt fills a BoardArt,
 * and the builders turn it into scene objects and set the pointers that GamePiece and GameDice
 * work through. The layer names given to the pictures here must also appear in BoardSortingLayers,
 * which fixes what covers what.
 */
#include "game/prefabs.hpp"

#include "engine/tap.hpp"
#include "game/game_dice.hpp"
#include "game/game_piece.hpp"

namespace ludo {

namespace {
engine::Sprite Art(const std::string& file, float size) { return {"art/" + file, {size, size}}; }

// Gives the picture a child object of its own, so that it can be hidden, turned or scaled without
// its siblings.
engine::SpriteRenderer& AddPicture(engine::Scene& scene, engine::SceneObject& parent, const std::string& name,
                                   const engine::Sprite& sprite, const engine::Name& layer, int order) {
    auto& obj = scene.CreateObject(name, &parent);
    auto& sr = obj.AddComponent<engine::SpriteRenderer>();
    sr.sprite = sprite;
    sr.sortingLayer = layer;
    sr.orderInLayer = order;
    return sr;
}
}  // namespace

BoardArt DefaultBoardArt() {
    BoardArt art;
    // BoardArt looks pictures up by the number of the GameTheme and PlayerColor value, so both
    // name lists must keep the order of those enums.
    const char* themes[2] = {"bright", "dark"};
    const char* colors[4] = {"red", "blue", "green", "yellow"};
    for (int t = 0; t < 2; ++t) {
        art.board[t] = Art(std::string("board_") + themes[t] + ".svg", kBoardSize);
        for (int c = 0; c < 4; ++c)
            art.pieces[t][c] = Art(std::string("piece_") + colors[c] + "_" + themes[t] + ".svg", kPieceSize);
    }
    art.pieceShadow = Art("piece_shadow.svg", kPieceSize);
    art.piecePlus = Art("piece_plus.svg", kPieceSize);
    art.pieceRing = Art("piece_ring.svg", kPieceRingSize);
    for (int f = 1; f <= 6; ++f) art.diceFaces[f - 1] = Art("dice_" + std::to_string(f) + ".svg", kDiceSize);
    art.diceBlank = Art("dice_blank.svg", kDiceSize);
    art.diceIcon = Art("dice_icon.svg", kDiceSize);
    const unsigned colours[2][4] = {{0xFF5A5A, 0x00C0FF, 0x55E756, 0xFFD85A}, {0xEA4335, 0x4285F4, 0x34A853, 0xFBBC05}};
    // The shift makes room for a full alpha byte: 0xFF5A5A becomes 0xFF5A5AFF.
    for (int t = 0; t < 2; ++t)
        for (int c = 0; c < 4; ++c) art.seatColors[t][c] = engine::Color::FromHex((colours[t][c] << 8) | 0xFFu);
    return art;
}

std::vector<std::string> BoardSortingLayers() {
    std::vector<std::string> layers{"Default", "Board", "Dice", "PlayerNormal"};
    // Adds Player1 to Player9, which makes 16 layers with the four before and the three after.
    // Inserting a name elsewhere changes what is drawn over what.
    for (int i = 1; i <= 9; ++i) layers.push_back("Player" + std::to_string(i));
    layers.insert(layers.end(), {"Highlighted", "Moving", "Badges"});
    return layers;
}

engine::Vec2 DicePosition(int corner) {
    switch (corner) {
        case 1: return {-1.62f, -3.25f};
        case 2: return {-1.62f, 3.25f};
        case 3: return {1.62f, 3.25f};
        default: return {1.62f, -3.25f};
    }
}

engine::ObjectTemplate MakePieceTemplate() { return MakePieceTemplate(DefaultBoardArt()); }

engine::ObjectTemplate MakePieceTemplate(const BoardArt& art) {
    const engine::Name normal = "PlayerNormal";
    // The art is captured by value, so the template may outlive the BoardArt it was made from,
    // such as the temporary passed by the overload above.
    return [art, normal](engine::Scene& scene, engine::SceneObject* parent) -> engine::SceneObject& {
        auto& piece = scene.CreateObject("Piece", parent);
        auto& gp = piece.AddComponent<GamePiece>();
        // Moving and shrinking act on separate objects: walks move the piece, while size changes
        // act on this child and leave the position alone.
        auto& scale = scene.CreateObject("Scale", &piece);
        auto& tap = scale.AddComponent<engine::CircleTapArea>();
        tap.radius = kPieceTapRadius;
        // Until the rules engine first sets a layer, pieces draw as lone pieces do.
        gp.pieceHighlightPicture = &AddPicture(scene, scale, "Ring", art.pieceRing, normal, -1);
        gp.pieceHighlightPicture->gameObject().SetActive(false);
        gp.pieceShadowPicture = &AddPicture(scene, scale, "Shadow", art.pieceShadow, normal, 0);
        gp.pieceColorPicture = &AddPicture(scene, scale, "Color", art.Piece(GameTheme::Bright, PlayerColor::Red), normal, 1);
        gp.piecePlusSignPicture = &AddPicture(scene, scale, "PlusSign", art.piecePlus, normal, 2);
        // The sign and the ring must start hidden here. The DisableMovableIndication call in
        // SetPieceProperties returns early when no spin is running, so it would not hide them.
        gp.piecePlusSignPicture->gameObject().SetActive(false);
        gp.movePart = &piece;
        gp.scalePart = &scale;
        gp.piecePlusSign = &gp.piecePlusSignPicture->gameObject();
        // Has to be set by the time Awake runs, since Awake hooks up OnTap only if this pointer is
        // there.
        gp.pieceCollider = &tap;
        return piece;
    };
}

// The corner sets the name and the place. It does not set diceID, which EnableClickOfDice compares
// to find the die of the seat to play.
engine::SceneObject& MakeDice(engine::Scene& scene, engine::SceneObject* parent, const BoardArt& art, int corner) {
    auto& die = scene.CreateObject("Dice" + std::to_string(corner), parent);
    const engine::Vec2 at = DicePosition(corner);
    die.localPosition = {at.x, at.y, 0};
    auto& gd = die.AddComponent<GameDice>();
    auto& tap = die.AddComponent<engine::PolygonTapArea>();
    const float h = kDiceSize / 2;
    // With h at 0.36 the square runs from -0.36 to 0.36 on both axes, around the die's own centre.
    tap.points = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};

    auto& face = AddPicture(scene, die, "DiceFace", art.diceBlank, "Dice", 0);
    auto& icon = AddPicture(scene, die, "DiceIcon", art.diceIcon, "Dice", 1);
    icon.gameObject().localScale = {kDiceIconRestScale, kDiceIconRestScale, 0};

    gd.diceObject = &face.gameObject();
    gd.zorvikIconObject = &icon.gameObject();
    gd.diceFace = art.diceFaces;
    gd.zeroFace = art.diceBlank;
    gd.diceCollider = &tap;
    gd.normalColor = {1, 1, 1, 1};
    gd.hiddenColor = {0.55f, 0.55f, 0.55f, 0.85f};
    // Face and icon both start dimmed, as no seat has the turn yet.
    face.color = gd.hiddenColor;
    icon.color = gd.hiddenColor;
    return die;
}

engine::SceneObject& MakeBoardPicture(engine::Scene& scene, engine::SceneObject* parent, const BoardArt& art,
                                      GameTheme theme) {
    auto& obj = scene.CreateObject("BoardPicture", parent);
    auto& sr = obj.AddComponent<engine::SpriteRenderer>();
    // The theme affects nothing but this sprite.
    sr.sprite = art.Board(theme);
    sr.sortingLayer = "Board";
    return obj;
}

}  // namespace ludo
