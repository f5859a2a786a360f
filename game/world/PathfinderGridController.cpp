/*
 * Fits a grid graph to the field's cells, centres it over the grass and turns cut cells into
 * blocked nodes. The order is size, place, mark: marking needs the row length found by sizing, and
 * has to come after placing because the scan there discards earlier marks. Start runs all three,
 * Update repeats only the marking on a timer, and UpdateGrid runs the sequence again after a short
 * wait.
 */
#include "game/world/PathfinderGridController.h"

#include "engine/nav/GridPathfinder.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"

#include <cmath>

namespace gr {

namespace {
constexpr float kFieldHalf = 20.0f;
}

void PathfinderGridController::SetField(FieldData* field) {
    _currentField = Ref<FieldData>(field);
    _fieldGiven = field != nullptr;
}

FieldData* PathfinderGridController::CurrentField() const {
    if (_fieldGiven) return _currentField.Get();
    LevelManager* lm = LevelManager::Instance();
    return lm ? lm->CurrentField() : nullptr;
}

// With 5 cells a row and a multiplier of 2 the graph is 3 nodes wide, so node 4 is column 1, row 1
// and reads cell 2 * 5 + 2 = 12. A row length of 0, as before sizing, gives -1 for each node. Only
// the column is checked here; the caller compares the result with the number of cells.
int PathfinderGridController::CellOfNode(int node, int graphWidth, int rowLength, int mult) {
    if (node < 0 || graphWidth <= 0 || mult <= 0) return -1;
    const int c = (node % graphWidth) * mult, r = (node / graphWidth) * mult;
    if (c >= rowLength) return -1;
    return r * rowLength + c;
}

void PathfinderGridController::Start() {
    if (auto* p = GetComponent<GridPathfinder>()) _grassGridGraph = p->FirstGraph();
    _currentField = Ref<FieldData>(CurrentField());
    SizeGraph();
    PlaceGraph();
    MarkBlockedNodes();
    _time = 0;
}

void PathfinderGridController::SizeGraph() {
    FieldData* f = _currentField.Get();
    // Two positions are the minimum, because the node size is measured between cells 0 and 1.
    if (!f || !_grassGridGraph || f->Params.grassPositions.size() < 2) return;
    const auto& pos = f->Params.grassPositions;
    // The first row: the cells from index 0 on whose base has cell 0's depth.
    int row = 0;
    while (row < static_cast<int>(pos.size()) && pos[row].z == pos[0].z) ++row;
    _rowLength = row;
    const int m = _nodeSizeMult > 0 ? _nodeSizeMult : 1;
    // Rounds up so that a last, partial block still gets a node: 5 cells with a multiplier of 2
    // give 3 nodes, reading columns 0, 2 and 4.
    const int width = (row + m - 1) / m;
    const float nodeSize = Math::Distance(pos[0], pos[1]) * static_cast<float>(m);
    _grassGridGraph->SetDimensions(width, width, nodeSize);
}

void PathfinderGridController::PlaceGraph() {
    FieldData* f = _currentField.Get();
    Node* grass = f ? f->Params.GrassTransform() : nullptr;
    if (!grass || !_grassGridGraph) return;
    _grassGridGraph->center = grass->Position() + Vector3(kFieldHalf, 0, kFieldHalf);
    _grassGridGraph->Scan();
}

void PathfinderGridController::MarkBlockedNodes() {
    FieldData* f = _currentField.Get();
    if (!f || !_grassGridGraph) return;
    const auto& colors = f->Params.grassColors;
    const int m = _nodeSizeMult > 0 ? _nodeSizeMult : 1;
    const int n = _grassGridGraph->NodeCount(), width = _grassGridGraph->width;
    for (int i = 0; i < n; ++i) {
        if (!_grassGridGraph->IsWalkable(i)) continue;
        const int cell = CellOfNode(i, width, _rowLength, m);
        if (cell < 0 || cell >= static_cast<int>(colors.size())) continue;
        if (colors[cell].w == 0.0f) _grassGridGraph->SetWalkable(i, false);
    }
}

void PathfinderGridController::Update() {
    if (_time >= _walkableNodesUpdateFrequency) {
        _time = 0;
        MarkBlockedNodes();
    }
    _time += Time::DeltaTime();
}

void PathfinderGridController::UpdateGrid() {
    // One pending move at a time: a second field change inside 0.2 s is served by the same one.
    if (_pendingUpdate.IsRunning()) return;
    _pendingUpdate = StartRoutine(DelayedUpdate());
}

Routine PathfinderGridController::DelayedUpdate() {
    co_await Seconds(0.2);
    // Read after the wait, so a field that changed meanwhile is the one covered.
    _currentField = Ref<FieldData>(CurrentField());
    // Sizes only if no earlier attempt succeeded; otherwise the dimensions already set are kept.
    if (_rowLength == 0) SizeGraph();
    PlaceGraph();
    MarkBlockedNodes();
    _time = 0;
}

}  // namespace gr

namespace gr {
FieldData* PathfinderGridController::Field() const { return _currentField.Get(); }
}  // namespace gr
