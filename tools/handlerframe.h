// The frame every creating tool handler shares: the layer registered for
// undo once per run, the drawing window's DC with the palette, the
// selection marks off while the work is done, then the node count, the
// layer's extents and the marks again.
#pragma once

#include <vector>

#include "platform/windows.h"

#include "model/toolstate.h"
#include "model/vector.h"

// Picked point k from the end of the running tool's list (1 the last).
inline ClickPoint& PickedFromEnd(int k) { return pPickPoint[iNbPickPoint - k]; }

class HandlerFrame {
  public:
    explicit HandlerFrame(Layer* layer);
    ~HandlerFrame();
    HandlerFrame(const HandlerFrame&) = delete;
    HandlerFrame& operator=(const HandlerFrame&) = delete;

    // False when there is no layer or the user refused its registration.
    bool open() const { return open_; }
    HDC dc() const { return dc_; }
    Layer* layer() const { return layer_; }

    // A new node, drawn and selected; its index, or -1.
    int NewNode(float x, float y, float z);
    // The node of a picked point: an existing node of the layer is selected
    // and used; otherwise a node is made there and the point becomes it.
    int TakeOrCreate(ClickPoint& p);
    // A segment, reusing an identical one, drawn at once; its index or -1.
    int Segment(int a, int b);
    // The four sides a-b-c-d-a.
    void Quad(int a, int b, int c, int d);
    // The nodes this frame made, in creation order.
    const std::vector<int>& created() const { return created_; }

  private:
    Layer* layer_;
    VectorReuse segments_;
    HDC dc_ = nullptr;
    HPALETTE oldPalette_ = nullptr;
    bool open_ = false;
    std::vector<int> created_;
};
