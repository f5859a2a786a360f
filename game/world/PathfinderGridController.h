#pragma once
// PathfinderGridController: lays the scene's grid graph over the current field and keeps the
// cut cells blocked, so that rodents plan their paths around mowed ground.
//
// The graph has one node per `_nodeSizeMult` x `_nodeSizeMult` cells; node (column c, row r)
// reads the cell at row r * m, column c * m. Nodes are only ever blocked by the refresh; placing
// the graph again (UpdateGrid) rescans it, which opens every node.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace gr {

class FieldData;
class GridGraph;

class PathfinderGridController : public Component {
public:
    int _nodeSizeMult = 1;
    float _walkableNodesUpdateFrequency = 0.5f;

    // The field to cover instead of the level manager's current one (tests, showcases).
    void SetField(FieldData* field);
    FieldData* Field() const;
    GridGraph* Graph() const { return _grassGridGraph; }

    // Bound to the field change: after 0.2 s the graph moves over the new current field.
    void UpdateGrid();
    // Blocks every node whose cell holds no grass.
    void MarkBlockedNodes();
    // The cell a node reads: (r * m) * rowLength + c * m, or -1 outside the field.
    static int CellOfNode(int node, int graphWidth, int rowLength, int mult);

    void Start() override;
    void Update() override;

private:
    void SizeGraph();
    void PlaceGraph();
    Routine DelayedUpdate();
    FieldData* CurrentField() const;

    GridGraph* _grassGridGraph = nullptr;
    Ref<FieldData> _currentField;
    bool _fieldGiven = false;
    int _rowLength = 0;
    float _time = 0;
    RoutineHandle _pendingUpdate;
};

}  // namespace gr
