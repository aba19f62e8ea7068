// The pictures of the toolbar buttons, one per cell of the button bitmap,
// each a small drawing of what its command does.
#include <functional>
#include <map>

#include "shell/buttonimages.h"

#include "motifs.h"

namespace art {

using Draw = std::function<void(Pen&, Canvas&)>;

namespace {

// Draws the shared cube of the six view buttons with one face shaded and an arrow at that face.
// The front square spans 5 to 13 across and 9 to 17 down; the rear one is the same square moved by
// d, 4 right and 4 up, so 9 to 17 across and 5 to 13 down. A value outside 0 to 5 matches no case
// of either switch and leaves a plain cube.
void viewCube(Pen& p, Canvas& c, int face)
{
    // face: 0 top, 1 bottom, 2 front, 3 rear, 4 left, 5 right.
    const int x = 5, y = 9, s = 8, d = 4;
    // The shaded face is worked out from the same x, y, s and d that the cube gets, so changing
    // one of them moves both together. For the top, the corners come out as (5,9), (9,5), (17,5)
    // and (13,9). The front and rear faces are upright squares, so a plain fill does for them. The
    // rear takes its own colour, Pk, because its square overlaps the front one.
    switch (face) {
    case 0: p.facet({x, y, x + d, y - d, x + s + d, y - d, x + s, y}, Sk); break;
    case 1: p.facet({x, y + s, x + d, y + s - d, x + s + d, y + s - d, x + s, y + s}, Sk); break;
    case 2: c.fill(x, y, x + s, y + s, Sk); break;
    case 3: c.fill(x + d, y - d, x + s + d, y + s - d, Pk); break;
    case 4: p.facet({x, y, x + d, y - d, x + d, y + s - d, x, y + s}, Sk); break;
    case 5: p.facet({x + s, y, x + s + d, y - d, x + s + d, y + s - d, x + s, y + s}, Sk); break;
    }
    // The cube comes after the shading, so its edges stay visible over the fill. Drawn first, the
    // edges around the shaded face would be covered.
    p.cube(x, y, s, d);
    // The arrows have fixed coordinates and do not follow x, y, s and d: if the cube moves, they
    // must be moved by hand. Each runs from near the cell's border towards the shaded face. The
    // top one ends at (11,6), inside the top face, which spans rows 5 to 9; the left one stops at
    // column 4, just before the cube's left edge at 5.
    switch (face) {
    case 0: p.arrow(11, 0, 11, 6, R, 2); break;
    case 1: p.arrow(11, 22, 11, 16, R, 2); break;
    case 2: p.arrow(0, 20, 5, 15, R, 2); break;
    case 3: p.arrow(22, 1, 18, 5, R, 2); break;
    case 4: p.arrow(0, 11, 4, 11, R, 2); break;
    case 5: p.arrow(22, 11, 19, 11, R, 2); break;
    }
}

// Common drawing of the four sideways camera moves. dx and dy are a direction of -1, 0 or 1 each,
// with y growing downwards, so "up" is passed as dy = -1.
void cameraMove(Pen& p, Canvas& c, int dx, int dy)
{
    p.camera(4, 7);
    const int cx = 11, cy = 11;
    // The arrow goes 8 pixels out from the middle of the 23-pixel cell: dx = -1 ends at column 3,
    // dx = 1 at column 19. A direction of 2 would end at column 27, outside the cell. It is drawn
    // after the camera, so it lies on top of it.
    p.arrow(cx, cy, cx + dx * 8, cy + dy * 8, R, 3);
    (void)c;
}

// Common drawing of the buttons that select one kind of element: the same G frame for all, with a
// sample of the kind inside. Nodes are 0, facets 1, curves 2, objects 3 and cotations 4; another
// value would leave the frame empty. The numbers only link this switch to the calls in the table
// below.
void selectKind(Pen& p, Canvas& c, int kind)
{
    c.rect(3, 3, 19, 19, G);
    switch (kind) {
    case 0:
        p.node(7, 8, R);
        p.node(15, 6, R);
        p.node(11, 15, R);
        break;
    case 1: p.facet({5, 16, 11, 5, 17, 16}, Y); break;
    case 2:
        // Two arcs around the same centre with radii 7 and 6 give one line two pixels thick. The
        // undo, redo and repeat pictures thicken their arcs the same way.
        c.arc(11, 16, 7, 0, 180, B);
        c.arc(11, 16, 6, 0, 180, B);
        break;
    case 3: p.cube(6, 9, 7, 3, M); break;
    case 4: p.dimension(5, 17, 11, B); break;
    }
}

// Puts a gear in the lower right of the cell, to tell a settings button from the button of the
// tool it belongs to. What the caller draws should keep to the upper left.
void gearBadge(Pen& p) { p.gear(16, 16); }

// Draws a box seen from a corner, with three visible faces, as the base of the buttons about
// solids; callers add their own mark over it. variant picks a row of the colour table and is not
// checked, so it must be 0 to 3.
void solid(Pen& p, Canvas& c, int variant)
{
    // One row per variant, in the order top, left, right, the order of the three facets below. Row
    // 0 has one colour for all faces, so there only the outlines tell the faces apart.
    static const Colour faces[4][3] = {{Sk, Sk, Sk}, {Sk, B, N}, {Y, O, Br}, {Lg, Gr, Dk}};
    // The three faces meet at (11,12) and share their edges in pairs, so a corner that is moved
    // must be moved in each face that uses it. The whole box spans columns 4 to 18 and rows 4 to
    // 19, which leaves a margin for the callers' marks.
    p.facet({4, 8, 11, 4, 18, 8, 11, 12}, faces[variant][0]);
    p.facet({4, 8, 11, 12, 11, 19, 4, 15}, faces[variant][1]);
    p.facet({11, 12, 18, 8, 18, 15, 11, 19}, faces[variant][2]);
    (void)c;
}

// Draws the boolean operation buttons. op is 0 union, 1 intersection, 2 subtraction, 3 and 4
// envelope subtraction and its reverse, 5 intersection profile, 6 symmetric difference. Kept parts
// are filled with Sk and dropped parts with W. W is still a drawn colour: PlaceButton keeps such
// pixels in the mask, while pixels left at kClear fall out of it.
void boolean(Canvas& c, int op)
{
    // Two overlapping squares; op picks what is kept.
    const Colour a = (op == 0 || op == 2 || op == 3 || op == 6) ? Sk : W;
    // The second square is kept whole or in part only for union, reverse subtraction and symmetric
    // difference. For intersection both squares are W, and the overlap fill below brings back the
    // common part alone.
    const Colour b = (op == 0 || op == 4 || op == 6) ? Sk : W;
    c.fill(3, 3, 13, 13, a);
    c.fill(9, 9, 19, 19, b);
    // The overlap, 9 to 13 both ways, needs its own fill because the second square has just
    // painted over that corner of the first. With op 1 it turns Sk between two W squares; with op
    // 6 it turns W between two Sk squares; with op 5 it turns R.
    c.fill(9, 9, 13, 13, op == 1 || op == 0 ? Sk : (op == 6 ? W : (op == 5 ? R : W)));
    if (op == 2)
        c.fill(9, 9, 13, 13, W);
    // Both outlines follow all the fills, so each square stays readable in full, also where it
    // crosses the other one.
    c.rect(3, 3, 13, 13, K);
    c.rect(9, 9, 19, 19, K);
    // The frame one pixel outside the two squares is what sets the envelope operations apart:
    // without it, op 3 would give the same picture as op 2.
    if (op == 3 || op == 4)
        c.rect(2, 2, 20, 20, G);
    // Goes over the K outlines drawn just before, so the border of the common part shows in R;
    // earlier in the sequence it would be hidden by them.
    if (op == 5)
        c.rect(9, 9, 13, 13, R);
}

}  // namespace

// Gives the drawing routine of each button, keyed by its image number. Buttons() in art.cpp calls
// each one with a fresh 23 x 23 cell, so coordinates run from 0 to 22, and copies the result into
// the sheet. art.cpp repeats this declaration and the Draw alias by hand, so a change of type must
// be made in both places.
const std::map<int, Draw>& ButtonPictures()
{
    // Built once, at the first call, and returned by reference. The key fixes the place in the
    // sheet and must be 1 to 360: image 31 goes to column 0 of the second row, while 361 would
    // land at y 276, in the mask band. Two entries with the same key would not be reported; the
    // map keeps just one. The order of the entries here has no effect on the sheet.
    static const std::map<int, Draw> pictures = {
        // File and edit.
        {BI_FILE_NEW, [](Pen& p, Canvas&) { p.page(5, 3, 16, 19); }},
        {BI_FILE_OPEN, [](Pen& p, Canvas& c) {
             // The order builds the depth: the back of the folder with its tab first, then the
             // slanted front flap, which covers the lower part of the back from row 11 down.
             c.fill(3, 7, 18, 18, Y);
             c.rect(3, 7, 18, 18, K);
             c.fill(3, 5, 9, 7, Y);
             c.rect(3, 5, 9, 7, K);
             p.facet({6, 11, 21, 11, 18, 18, 3, 18}, O);
         }},
        {BI_FILE_SAVE, [](Pen&, Canvas& c) {
             // Painted from the outside in: body, label and lower panel, then the slot inside the
             // label. The outline is last because the panels reach rows 3 and 19, where the border
             // runs.
             c.fill(3, 3, 19, 19, N);
             c.fill(6, 3, 16, 9, W);
             c.fill(6, 13, 16, 19, L);
             c.fill(12, 4, 14, 8, N);
             c.rect(3, 3, 19, 19, K);
         }},
        {BI_PRINT, [](Pen& p, Canvas& c) {
             // The sheet going in ends at row 9, where the body starts. The sheet coming out is
             // drawn after the body, so that it covers the body's lower edge from row 14 on and
             // seems to hang out in front.
             p.page(6, 2, 16, 9);
             c.fill(3, 9, 19, 16, L);
             c.rect(3, 9, 19, 16, K);
             c.fill(6, 14, 16, 19, W);
             c.rect(6, 14, 16, 19, K);
             c.px(17, 11, Gr);
         }},
        {BI_PAGE_SETUP, [](Pen& p, Canvas& c) {
             p.page(4, 3, 16, 19);
             c.rect(7, 7, 13, 15, B);
             c.dashed(7, 7, 13, 7, B);
         }},
        {BI_EDIT_CUT, [](Pen&, Canvas& c) {
             c.circle(7, 16, 3, K);
             c.circle(15, 16, 3, K);
             c.line(9, 13, 15, 3, K);
             c.line(13, 13, 7, 3, K);
             c.line(8, 13, 14, 3, G);
         }},
        {BI_EDIT_COPY, [](Pen& p, Canvas&) {
             p.page(3, 3, 12, 15);
             // The second page overlaps the first and must come after it to appear in front.
             p.page(9, 7, 18, 19);
         }},
        {BI_EDIT_PASTE, [](Pen& p, Canvas& c) {
             c.fill(3, 4, 15, 19, Br);
             c.rect(3, 4, 15, 19, K);
             c.fill(6, 2, 12, 5, G);
             p.page(10, 9, 19, 20);
         }},
        {BI_EDIT_PASTE_ON_SELECTION, [](Pen& p, Canvas& c) {
             c.fill(3, 4, 13, 17, Br);
             c.rect(3, 4, 13, 17, K);
             p.page(8, 8, 15, 16);
             p.page(12, 12, 19, 20);
         }},
        {BI_DELETE_SELECTION, [](Pen& p, Canvas&) {
             p.node(6, 6);
             p.node(16, 8);
             p.node(9, 16);
             p.cross(11, 11, 7, R);
         }},
        {BI_UNDO, [](Pen& p, Canvas& c) {
             // Angles are in degrees, anticlockwise from the right, so 0 to 180 is the upper half.
             // The arc's left end is at column 11 - 6 = 5, and the head there points down. Redo is
             // the mirror image about column 11: its head uses 15 and 17 where this one uses 7 and
             // 5.
             c.arc(11, 13, 6, 0, 180, B);
             c.arc(11, 13, 5, 0, 180, B);
             p.head(7, 9, 5, 14, B, 4);
         }},
        {BI_REDO, [](Pen& p, Canvas& c) {
             c.arc(11, 13, 6, 0, 180, B);
             c.arc(11, 13, 5, 0, 180, B);
             p.head(15, 9, 17, 14, B, 4);
         }},
        // Images and zoom.
        {BI_ZOOM_IN, [](Pen& p, Canvas&) {
             // The magnifier and the sign inside it are given the same point, so they have to be
             // moved together; the zoom-out picture uses the same point again.
             p.magnifier(9, 9);
             p.plus(9, 9, 3, K);
         }},
        {BI_ZOOM_OUT, [](Pen& p, Canvas&) {
             p.magnifier(9, 9);
             p.minus(9, 9, 3, K);
         }},
        {BI_ZOOM_WINDOW, [](Pen& p, Canvas& c) {
             c.dashed(3, 3, 14, 3, K);
             c.dashed(3, 3, 3, 12, K);
             c.dashed(14, 3, 14, 12, K);
             c.dashed(3, 12, 14, 12, K);
             p.magnifier(13, 12, 4);
         }},
        {BI_FRAME_IMAGE, [](Pen& p, Canvas& c) {
             c.rect(3, 5, 19, 17, K);
             c.rect(7, 8, 15, 14, R);
             p.arrow(3, 5, 6, 7, R, 2);
             p.arrow(19, 17, 16, 15, R, 2);
         }},
        {BI_ZOOM_EXTENTS, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 19, 19, K);
             p.cube(7, 10, 6, 3, B);
             // head draws only the tip of an arrow; the first point merely gives the direction.
             // Both tips start from the middle (11,11) and point to opposite corners of the frame.
             p.head(11, 11, 4, 4, R, 3);
             p.head(11, 11, 18, 18, R, 3);
         }},
        {BI_ZOOM_SELECTION, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 19, 19, K);
             p.node(8, 9);
             p.node(14, 13);
             p.node(10, 15);
             c.dashed(6, 7, 16, 7, R);
             c.dashed(6, 17, 16, 17, R);
         }},
        {BI_OPTIMIZE_VIEW, [](Pen& p, Canvas&) {
             solid(p, p.c, 0);
             p.check(12, 14, Gr);
         }},
        {BI_VIEW_HISTORY_BACK, [](Pen& p, Canvas& c) {
             c.rect(4, 8, 14, 18, G);
             c.rect(7, 5, 17, 15, K);
             p.arrow(18, 19, 18, 3, B, 3);
         }},
        {BI_VIEW_HISTORY_FORWARD, [](Pen& p, Canvas& c) {
             // The same two frames as in the back button with the colours exchanged and the arrow
             // turned round. The K frame is drawn second in both pictures, so it stays unbroken
             // where the two cross.
             c.rect(7, 5, 17, 15, G);
             c.rect(4, 8, 14, 18, K);
             p.arrow(18, 3, 18, 19, B, 3);
         }},
        {BI_OVERVIEW_PANEL, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 19, 19, K);
             c.fill(4, 4, 18, 7, N);
             p.cube(7, 12, 5, 3, K);
             c.rect(5, 9, 15, 18, R);
         }},
        {BI_REDRAW, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 19, 19, K);
             p.cube(6, 10, 7, 4, B);
             c.line(16, 3, 19, 6, Y);
             c.px(17, 2, Y);
             c.px(20, 5, Y);
         }},
        // The window-size button of the full-screen bar: a window inside the
        // screen, a double arrow between their corners.
        {BI_SIZABLE_WINDOW, [](Pen& p, Canvas& c) {
             c.rect(2, 3, 20, 19, K);
             c.fill(3, 4, 19, 6, N);
             c.rect(6, 9, 15, 16, B);
             // Two arrows with the same start, (12,13), join into one shaft with a head at each
             // end.
             p.arrow(12, 13, 18, 17, R, 2);
             p.arrow(12, 13, 4, 8, R, 2);
         }},
        {BI_CLEAR_WINDOW, [](Pen&, Canvas& c) {
             c.fill(3, 3, 19, 19, W);
             c.rect(3, 3, 19, 19, K);
             c.fill(9, 10, 17, 17, Pk);
             c.rect(9, 10, 17, 17, R);
             c.line(5, 7, 12, 12, G);
         }},
        // Views.
        {BI_VIEW_TOP, [](Pen& p, Canvas& c) { viewCube(p, c, 0); }},
        {BI_VIEW_BOTTOM, [](Pen& p, Canvas& c) { viewCube(p, c, 1); }},
        {BI_VIEW_FRONT, [](Pen& p, Canvas& c) { viewCube(p, c, 2); }},
        {BI_VIEW_REAR, [](Pen& p, Canvas& c) { viewCube(p, c, 3); }},
        {BI_VIEW_LEFT, [](Pen& p, Canvas& c) { viewCube(p, c, 4); }},
        {BI_VIEW_RIGHT, [](Pen& p, Canvas& c) { viewCube(p, c, 5); }},
        {BI_VIEW_PERSPECTIVE, [](Pen& p, Canvas& c) {
             // The two G lines meet at (11,5), the vanishing point. The ground facet stays between
             // them: at row 12 the left line is at column 7 and the facet begins at 10. The
             // upright through the vanishing point is drawn last, over the facet.
             c.line(3, 19, 11, 5, G);
             c.line(19, 19, 11, 5, G);
             p.facet({5, 18, 10, 12, 14, 12, 18, 18}, Sk);
             c.line(11, 5, 11, 19, G);
         }},
        {BI_FOUR_VIEWS, [](Pen&, Canvas& c) {
             c.rect(2, 2, 20, 20, K);
             c.line(11, 2, 11, 20, K);
             c.line(2, 11, 20, 11, K);
             // Each fill keeps clear of the lines by a pixel: the cross runs at 11, and the fills
             // end at 9 or start at 13. The fourth quarter holds a triangle instead of a square,
             // to set that view apart.
             c.fill(4, 4, 9, 9, Sk);
             c.fill(13, 4, 18, 9, Lg);
             c.fill(4, 13, 9, 18, Pk);
             c.fillPoly({13, 18, 15, 13, 18, 18}, Y);
         }},
        // Camera moves.
        {BI_CAMERA_LEFT, [](Pen& p, Canvas& c) { cameraMove(p, c, -1, 0); }},
        {BI_CAMERA_UP, [](Pen& p, Canvas& c) { cameraMove(p, c, 0, -1); }},
        {BI_CAMERA_DOWN, [](Pen& p, Canvas& c) { cameraMove(p, c, 0, 1); }},
        {BI_CAMERA_RIGHT, [](Pen& p, Canvas& c) { cameraMove(p, c, 1, 0); }},
        {BI_CAMERA_BACKWARD, [](Pen& p, Canvas&) {
             // The camera is moved right to make room for the arrow on the left. The forward
             // picture does the opposite, and its arrow mirrors this one: columns 6 and 1 become
             // 22 - 6 = 16 and 22 - 1 = 21.
             p.camera(7, 7);
             p.arrow(6, 11, 1, 11, R, 3);
         }},
        {BI_CAMERA_FORWARD, [](Pen& p, Canvas&) {
             p.camera(2, 7);
             p.arrow(16, 11, 21, 11, R, 3);
         }},
        {BI_CAMERA_TILT_LEFT, [](Pen& p, Canvas& c) {
             p.camera(4, 9);
             // The two tilt pictures mirror each other about the vertical: the arc from 95 to 170
             // degrees becomes 180 - 170 = 10 to 180 - 95 = 85, and the head's columns 5 and 2
             // become 17 and 20. Change one picture and the other needs the matching change.
             c.arc(11, 12, 9, 95, 170, R);
             p.head(5, 7, 2, 11, R, 3);
         }},
        {BI_CAMERA_TILT_RIGHT, [](Pen& p, Canvas& c) {
             p.camera(4, 9);
             c.arc(11, 12, 9, 10, 85, R);
             p.head(17, 7, 20, 11, R, 3);
         }},
        {BI_CAMERA_FOCAL_IN, [](Pen& p, Canvas& c) {
             p.camera(2, 8);
             // The opening of the two lines shows the field: here they end 14 rows apart, at 5 and
             // 19, and in the focal-out picture only 8, at 8 and 16.
             c.line(16, 11, 21, 5, G);
             c.line(16, 13, 21, 19, G);
             p.plus(19, 12, 2, R);
         }},
        {BI_CAMERA_FOCAL_OUT, [](Pen& p, Canvas& c) {
             p.camera(2, 8);
             c.line(16, 11, 21, 8, G);
             c.line(16, 13, 21, 16, G);
             p.minus(19, 12, 2, R);
         }},
        {BI_CAMERA_FAST, [](Pen& p, Canvas&) {
             p.camera(2, 4);
             p.arrow(3, 16, 9, 16, B, 2);
             p.arrow(11, 16, 20, 16, R, 2);
             p.arrow(11, 18, 20, 18, R, 2);
         }},
        {BI_CAMERA_INTERACTIVE_MODE, [](Pen& p, Canvas& c) {
             p.camera(4, 8);
             c.circle(11, 11, 9, G);
             p.head(3, 9, 2, 12, R, 3);
             p.head(19, 13, 20, 10, R, 3);
         }},
        {BI_CAMERA_PAN, [](Pen& p, Canvas&) {
             p.camera(4, 8);
             p.arrow(11, 4, 19, 4, R, 2);
             p.arrow(11, 4, 3, 4, R, 2);
             p.arrow(11, 19, 19, 19, R, 2);
         }},
        {BI_CLICVIEW, [](Pen& p, Canvas& c) {
             p.camera(3, 4);
             c.rect(4, 14, 18, 19, K);
             c.fill(5, 15, 17, 18, Y);
             c.line(8, 14, 8, 19, K);
             c.line(12, 14, 12, 19, K);
         }},
        {BI_SIGHT_LINE, [](Pen& p, Canvas& c) {
             p.eye(6, 7);
             c.dashed(6, 7, 18, 17, R);
             p.node(18, 17, R);
         }},
        {BI_LENSES, [](Pen& p, Canvas& c) {
             p.camera(3, 3);
             c.fill(4, 14, 18, 19, W);
             c.rect(4, 14, 18, 19, K);
             p.lines(6, 16, 16, 2, 2, G);
         }},
        {BI_LIGHT_PANEL, [](Pen& p, Canvas& c) {
             p.bulb(9, 8);
             c.rect(14, 12, 20, 19, K);
             c.line(17, 13, 17, 18, G);
         }},
        {BI_CAMERA_ROTATION, [](Pen& p, Canvas& c) {
             p.camera(4, 8);
             // The arc leaves a gap of 60 degrees on the right. Its end at 330 degrees falls near
             // column 11 + 9 * 0.87 = 19 and row 11 + 9 * 0.5 = 15.5, which is where the head is
             // placed.
             c.arc(11, 11, 9, 30, 330, R);
             p.head(18, 16, 19, 15, R, 3);
         }},
        {BI_CAMERA_TRAVELLING, [](Pen& p, Canvas&) {
             p.camera(4, 8);
             p.arrow(11, 20, 11, 2, R, 3);
         }},
        // Grid, pointer and panels.
        {BI_GRID_SHOW_HIDE, [](Pen& p, Canvas&) { p.grid(3, 3, 19, 19, 4, B); }},
        {BI_GRID_PLACE, [](Pen& p, Canvas&) {
             p.grid(3, 8, 14, 19, 4, B);
             p.arrow(19, 3, 12, 10, R, 3);
         }},
        {BI_POINTER_FORCING, [](Pen& p, Canvas& c) {
             p.grid(3, 3, 19, 19, 4, L);
             p.crosshair(11, 11, 7, K);
             c.rect(10, 10, 12, 12, R);
         }},
        {BI_POINTER_CONSTRAINT, [](Pen& p, Canvas& c) {
             c.line(4, 18, 18, 18, K);
             c.line(4, 18, 15, 7, K);
             // The second line climbs 11 pixels over 11 columns, from (4,18) to (15,7), so it
             // stands at 45 degrees and the arc stops there. Changing the line's end means
             // changing the arc's end angle.
             c.arc(4, 18, 8, 0, 45, R);
             p.node(15, 7);
         }},
        {BI_CENTER_ORIGIN, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 19, 19, G);
             p.axes(11, 12);
             c.circle(11, 12, 2, K);
         }},
        {BI_GRID_TOGGLE_CURRENT, [](Pen& p, Canvas&) {
             // The lying and the standing plane share the edge from (9,10) to (13,14), so they
             // look hinged; the standing one comes second and is in front.
             p.facet({3, 14, 9, 10, 19, 10, 13, 14}, Sk, B);
             p.facet({9, 3, 9, 10, 13, 14, 13, 7}, Lg, Gr);
             p.head(6, 20, 14, 18, R, 3);
         }},
        {BI_AXES_SHOW_HIDE, [](Pen& p, Canvas& c) {
             p.arrow(5, 17, 19, 17, R, 3);
             p.arrow(5, 17, 5, 3, Gr, 3);
             c.text(15, 10, "X", R);
             c.text(8, 3, "Y", Gr);
         }},
        {BI_SNAP_BAR, [](Pen&, Canvas& c) {
             // The same list of points serves twice: filled first, outlined last. The two tips are
             // painted in between and overwrite the R at the ends of the arms, so an outline drawn
             // before them would be lost there. The two lists must stay equal.
             c.fillPoly({4, 4, 9, 4, 9, 13, 13, 13, 13, 4, 18, 4, 18, 14, 11, 19, 4, 14}, R);
             c.fill(4, 4, 9, 7, L);
             c.fill(13, 4, 18, 7, L);
             c.poly({4, 4, 9, 4, 9, 13, 13, 13, 13, 4, 18, 4, 18, 14, 11, 19, 4, 14}, K);
         }},
        {BI_NUMERIC_TOGGLE, [](Pen&, Canvas& c) {
             c.fill(3, 3, 19, 19, W);
             c.rect(3, 3, 19, 19, K);
             c.text(5, 5, "X", R);
             c.text(5, 11, "Y", Gr);
             c.text(11, 5, "1", K);
             c.text(11, 11, "2", K);
             c.line(4, 17, 18, 17, G);
         }},
        {BI_GRID_PLACE_DIRECT, [](Pen& p, Canvas& c) {
             p.grid(3, 3, 19, 19, 4, L);
             c.rect(9, 9, 13, 13, R);
             p.arrow(3, 21, 9, 14, K, 2);
         }},
        {BI_GRID_FIT, [](Pen& p, Canvas&) {
             p.grid(6, 6, 16, 16, 5, B);
             p.arrow(11, 11, 3, 3, R, 2);
             p.arrow(11, 11, 19, 19, R, 2);
         }},
        // Selection.
        {BI_SELECT_INTER_LAYER, [](Pen& p, Canvas&) {
             p.layers(4, 4, Y);
             p.node(6, 8);
             p.node(16, 16);
         }},
        {BI_SELECT_ALL, [](Pen& p, Canvas& c) {
             c.dashed(3, 3, 19, 3, K);
             c.dashed(3, 19, 19, 19, K);
             c.dashed(3, 3, 3, 19, K);
             c.dashed(19, 3, 19, 19, K);
             p.node(7, 7);
             p.node(15, 7);
             p.node(7, 15);
             p.node(15, 15);
             p.node(11, 11);
         }},
        {BI_SELECTION_ORDER, [](Pen& p, Canvas& c) {
             p.node(4, 16);
             p.node(9, 6);
             p.node(17, 9);
             // The arrows stop a pixel short of the nodes they lead to, (9,7) for the node at
             // (9,6) and (16,9) for the one at (17,9), because they are drawn over the nodes and
             // would hide them.
             p.arrow(4, 16, 9, 7, B, 2);
             p.arrow(9, 6, 16, 9, B, 2);
             c.text(4, 3, "1", K);
         }},
        {BI_INSTANT_OBJECT, [](Pen& p, Canvas& c) {
             p.cube(5, 9, 8, 4, M);
             c.line(14, 16, 20, 20, Y);
             c.px(19, 16, Y);
             c.px(16, 20, Y);
         }},
        {BI_SELECT_BY_OUTLINE, [](Pen& p, Canvas& c) {
             p.facet({4, 10, 9, 4, 17, 6, 18, 14, 10, 18}, L, G);
             c.poly({4, 10, 9, 4, 17, 6, 18, 14, 10, 18}, R);
             p.node(4, 10);
             p.node(9, 4);
             p.node(17, 6);
             p.node(18, 14);
             p.node(10, 18);
         }},
        {BI_SELECT_BY_POINT_OR_WINDOW, [](Pen&, Canvas& c) {
             c.dashed(7, 7, 19, 7, K);
             c.dashed(7, 19, 19, 19, K);
             c.dashed(7, 7, 7, 19, K);
             c.dashed(19, 7, 19, 19, K);
             // The pointer is filled with W and not left empty, so that its inside belongs to the
             // button's mask; left at kClear it would be cut out of the picture.
             c.fillPoly({2, 2, 2, 11, 4, 9, 6, 13, 7, 12, 5, 8, 8, 8}, W);
             c.poly({2, 2, 2, 11, 4, 9, 6, 13, 7, 12, 5, 8, 8, 8}, K);
         }},
        {BI_SELECT_NODES, [](Pen& p, Canvas& c) { selectKind(p, c, 0); }},
        {BI_SELECT_LASSO, [](Pen&, Canvas& c) {
             c.ellipse(11, 9, 8, 5, K);
             c.line(7, 13, 6, 20, K);
             c.arc(4, 19, 2, 0, 270, K);
         }},
        {BI_SELECT_POLYGON, [](Pen& p, Canvas& c) {
             c.poly({3, 12, 8, 3, 19, 6, 15, 18, 7, 17}, K);
             p.node(3, 12, B);
             p.node(8, 3, B);
             p.node(19, 6, B);
             p.node(15, 18, B);
             p.node(7, 17, B);
         }},
        {BI_SELECT_RAKE, [](Pen&, Canvas& c) {
             c.line(4, 5, 18, 5, K);
             // Eight teeth, at columns 4 to 18 in steps of 2, end exactly under the bar above. The
             // handle is two columns wide and comes after them, so it covers the tooth at column
             // 12.
             for (int x = 4; x <= 18; x += 2) c.line(x, 5, x, 9, K);
             c.line(11, 5, 11, 20, Br);
             c.line(12, 5, 12, 20, Br);
         }},
        {BI_RETICLE, [](Pen&, Canvas& c) {
             c.line(11, 2, 11, 20, K);
             c.line(2, 11, 20, 11, K);
             c.circle(11, 11, 4, R);
         }},
        {BI_SELECT_FACETS, [](Pen& p, Canvas& c) { selectKind(p, c, 1); }},
        {BI_SELECT_CURVES, [](Pen& p, Canvas& c) { selectKind(p, c, 2); }},
        {BI_SELECT_OBJECTS, [](Pen& p, Canvas& c) { selectKind(p, c, 3); }},
        {BI_SELECT_COTATIONS, [](Pen& p, Canvas& c) { selectKind(p, c, 4); }},
        {BI_AUTO_SELECT, [](Pen& p, Canvas& c) {
             c.dashed(3, 3, 15, 3, K);
             c.dashed(3, 15, 15, 15, K);
             c.dashed(3, 3, 3, 15, K);
             c.dashed(15, 3, 15, 15, K);
             p.node(8, 9);
             c.text(14, 15, "A", B);
         }},
        // General tools.
        {BI_LAYER_BAR, [](Pen& p, Canvas&) { p.layers(4, 4, Y); }},
        {BI_CURRENT_COLOUR, [](Pen&, Canvas& c) {
             c.fill(4, 4, 18, 18, R);
             c.rect(3, 3, 19, 19, K);
         }},
        {BI_ACCELERATOR_DIALOG, [](Pen&, Canvas& c) {
             c.fill(3, 6, 19, 17, L);
             c.rect(3, 6, 19, 17, K);
             // The loop gives x = 5, 9 and 13, three keys in each of the two rows. A key is 3
             // pixels wide, so the last ends at column 15 and stays inside the frame, whose right
             // side is at 19.
             for (int x = 5; x <= 15; x += 4) {
                 c.rect(x, 8, x + 2, 10, K);
                 c.rect(x, 12, x + 2, 14, K);
             }
             c.fill(8, 15, 14, 16, W);
         }},
        {BI_VARIABLES_DIALOG, [](Pen&, Canvas& c) {
             c.fill(3, 4, 19, 18, W);
             c.rect(3, 4, 19, 18, K);
             c.text(5, 6, "A", B);
             c.text(9, 6, "=", K);
             c.text(13, 6, "5", R);
             c.text(5, 12, "B", B);
             c.text(9, 12, "=", K);
             c.text(13, 12, "2", R);
         }},
        {BI_PREFERENCES, [](Pen& p, Canvas& c) {
             c.fill(3, 3, 19, 19, W);
             c.rect(3, 3, 19, 19, K);
             p.check(5, 5, Gr);
             c.line(13, 7, 17, 7, G);
             c.rect(5, 13, 9, 17, K);
             c.line(13, 15, 17, 15, G);
         }},
        {BI_REPEAT, [](Pen& p, Canvas& c) {
             // The gap of the circle runs from 0 to 60 degrees, at the upper right. The head sits
             // at the start of the arc: at 60 degrees and radius 7 that is about column 14.5 and
             // row 5. It points clockwise.
             c.arc(11, 11, 7, 60, 360, Gr);
             c.arc(11, 11, 6, 60, 360, Gr);
             p.head(11, 4, 15, 5, Gr, 4);
         }},
        {BI_OPTIMIZE_MODEL, [](Pen& p, Canvas& c) {
             p.node(5, 6);
             p.node(6, 7);
             p.node(16, 15);
             p.node(17, 16);
             p.arrow(8, 12, 14, 12, B, 3);
             c.text(4, 14, "2", K);
             c.text(15, 4, "1", K);
         }},
        {BI_VENTILATE_MODEL, [](Pen& p, Canvas& c) {
             p.cube(3, 10, 5, 2, K);
             p.cube(13, 10, 5, 2, K);
             c.line(10, 4, 10, 19, R);
             p.arrow(10, 12, 4, 18, G, 2);
             p.arrow(10, 12, 18, 18, G, 2);
         }},
        {BI_OBJECT_MANAGER, [](Pen& p, Canvas& c) {
             p.cube(3, 8, 6, 3, M);
             c.line(12, 7, 19, 7, K);
             c.line(12, 11, 19, 11, K);
             c.line(12, 15, 19, 15, K);
             p.node(14, 11, B);
         }},
        {BI_LIBRARY_MANAGER, [](Pen&, Canvas& c) {
             // All the fills come before the outlines, and the shelf line comes last so that it
             // runs unbroken under the books. The fourth book leans, so it needs a polygon instead
             // of a rectangle.
             c.fill(3, 4, 6, 19, R);
             c.fill(7, 6, 10, 19, B);
             c.fill(11, 3, 14, 19, Gr);
             c.fillPoly({15, 6, 18, 5, 21, 18, 18, 19}, Y);
             c.rect(3, 4, 6, 19, K);
             c.rect(7, 6, 10, 19, K);
             c.rect(11, 3, 14, 19, K);
             c.line(3, 19, 20, 19, K);
         }},
        {BI_REVERSE_NOTATION, [](Pen& p, Canvas& c) {
             p.node(5, 6);
             p.node(9, 12);
             p.arrow(19, 16, 12, 16, B, 3);
             c.text(14, 4, "?", R);
         }},
        // Construction.
        {BI_NODE_CREATE, [](Pen& p, Canvas&) {
             p.node(6, 7);
             p.node(15, 5);
             p.node(10, 15);
             p.node(17, 16);
             p.plus(5, 17, 2, B);
         }},
        {BI_SEGMENT_CREATE, [](Pen& p, Canvas&) { p.seg(4, 17, 18, 5); }},
        {BI_CONSTRUCTION_HALF_LINE, [](Pen& p, Canvas& c) {
             p.node(4, 17);
             c.dashed(4, 17, 20, 3, B, 3, 1);
             p.head(4, 17, 20, 3, B, 3);
         }},
        {BI_CONSTRUCTION_LINE, [](Pen& p, Canvas& c) {
             c.dashed(2, 19, 20, 3, B, 3, 1);
             // Both heads are aimed from (11,11), the middle of the line, towards its two ends,
             // which shows that it goes on both ways. The nodes lie on the line: at column 8 it is
             // at row 19 - 6 * 16 / 18 = 13.7, rounded to 14.
             p.head(11, 11, 20, 3, B, 3);
             p.head(11, 11, 2, 19, B, 3);
             p.node(8, 14);
             p.node(14, 8);
         }},
        {BI_POLYGON_CREATE, [](Pen& p, Canvas& c) {
             c.poly({4, 14, 8, 4, 17, 6, 18, 15, 10, 19}, K);
             p.node(4, 14);
             p.node(8, 4);
             p.node(17, 6);
             p.node(18, 15);
             p.node(10, 19);
         }},
        {BI_CURVE_BSPLINE, [](Pen& p, Canvas& c) {
             c.line(3, 17, 8, 5, G);
             c.line(8, 5, 14, 17, G);
             c.line(14, 17, 19, 5, G);
             // spline takes only a colour; its path is fixed in the pen. The G lines and the nodes
             // here are laid out to suit that path, so a change of the path would have to be
             // followed in each picture that uses it.
             p.spline(B);
             p.node(3, 17, R);
             p.node(19, 5, R);
         }},
        {BI_CIRCLE_CENTER_EDGE, [](Pen& p, Canvas& c) {
             c.circle(11, 11, 8, K);
             p.node(11, 11);
             c.line(11, 11, 19, 11, G);
         }},
        {BI_LINE_PLANE_INTERSECTION, [](Pen& p, Canvas&) {
             p.facet({2, 15, 8, 9, 20, 9, 14, 15}, Sk, B);
             p.seg(11, 3, 11, 19);
             // The node marks the point where the line meets the plane. (11,12) is the middle of
             // the facet's four corners: columns 2, 8, 20 and 14 average 11, rows 15, 9, 9 and 15
             // average 12.
             p.node(11, 12, Y);
         }},
        {BI_FACET_CREATE, [](Pen& p, Canvas&) {
             p.facet({4, 16, 9, 5, 18, 9, 15, 18}, Y);
             p.node(4, 16);
             p.node(9, 5);
             p.node(18, 9);
             p.node(15, 18);
         }},
        {BI_DELAUNAY, [](Pen& p, Canvas&) {
             // Four triangles close around the common point (12,13). The two colours alternate on
             // the way round, so triangles that share an edge differ. Moving the common point
             // means changing all four.
             p.facet({3, 17, 9, 5, 12, 13}, Lg, K);
             p.facet({9, 5, 19, 7, 12, 13}, Sk, K);
             p.facet({12, 13, 19, 7, 18, 18}, Lg, K);
             p.facet({3, 17, 12, 13, 18, 18}, Sk, K);
         }},
        {BI_EXTRUSION, [](Pen& p, Canvas& c) {
             p.facet({4, 18, 12, 18, 16, 14, 8, 14}, Sk);
             c.line(4, 18, 4, 8, K);
             c.line(12, 18, 12, 8, K);
             c.line(16, 14, 16, 4, K);
             // The upper outline is the base moved up by 10 rows: (4,18) becomes (4,8) and (16,14)
             // becomes (16,4). The edge from the hidden corner (8,14) is not drawn.
             c.poly({4, 8, 12, 8, 16, 4, 8, 4}, K);
             p.arrow(19, 17, 19, 4, R, 2);
         }},
        {BI_TRANSLATION, [](Pen& p, Canvas& c) {
             c.rect(3, 12, 9, 18, G);
             c.rect(12, 4, 18, 10, K);
             // The fill stays one pixel inside the frame, so it can follow the frame without
             // touching it. The starting square is in G and empty, as the object leaves that
             // place; the duplicating picture further down fills both squares.
             c.fill(13, 5, 17, 9, Sk);
             p.arrow(7, 14, 14, 7, R, 3);
         }},
        {BI_SYMMETRY_POINT_3D, [](Pen& p, Canvas& c) {
             p.facet({3, 7, 8, 5, 8, 11}, Sk);
             // This facet is the first one turned about the node at (11,11): a point (x, y) goes
             // to (22 - x, 22 - y), so (3,7) gives (19,15) and (8,5) gives (14,17).
             p.facet({19, 15, 14, 17, 14, 11}, Sk);
             p.node(11, 11, R);
             c.dashed(8, 8, 14, 14, G);
         }},
        {BI_ALIGN_XYZ, [](Pen& p, Canvas& c) {
             p.node(5, 6);
             p.node(11, 6);
             p.node(17, 6);
             c.line(3, 6, 19, 6, B);
             p.node(6, 15, G);
             p.arrow(6, 14, 6, 9, R, 2);
             c.text(14, 13, "X", K);
         }},
        {BI_COT_CREATE, [](Pen& p, Canvas& c) {
             p.node(4, 16);
             p.node(18, 16);
             c.line(4, 16, 4, 7, G);
             c.line(18, 16, 18, 7, G);
             // The dimension line lies at row 9, while the two G lines up from the nodes run on to
             // row 7, past it by two pixels, as extension lines do on a drawing.
             p.dimension(4, 18, 9, B);
             c.text(8, 2, "12", K);
         }},
        {BI_MEASURE_LENGTH, [](Pen& p, Canvas& c) {
             p.node(4, 17);
             p.node(18, 5);
             c.dashed(4, 17, 18, 5, G);
             c.fill(5, 3, 14, 9, Y);
             c.rect(5, 3, 14, 9, K);
             for (int x = 7; x < 14; x += 2) c.line(x, 3, x, 5, K);
         }},
        {BI_BODY_PARALLELEPIPED, [](Pen& p, Canvas&) { solid(p, p.c, 1); }},
        {BI_BOOLEAN_UNION, [](Pen&, Canvas& c) { boolean(c, 0); }},
        {BI_NUMERIC_TRANSLATION, [](Pen& p, Canvas& c) {
             c.rect(3, 13, 8, 18, G);
             c.rect(12, 4, 17, 9, K);
             p.arrow(6, 15, 14, 7, R, 2);
             c.text(3, 3, "12", B);
         }},
        // Segments.
        {BI_SEGMENT_DELETE, [](Pen& p, Canvas&) {
             p.seg(3, 17, 17, 4);
             p.cross(14, 14, 4, R);
         }},
        {BI_SEGMENT_CHANGE_LENGTH, [](Pen& p, Canvas& c) {
             p.seg(3, 16, 13, 6);
             // Continues the segment in its own direction, one row up per column, from (13,6) to
             // (19,0). Row 0 is the top of the cell, so it cannot be made longer.
             c.dashed(13, 6, 19, 0, G);
             p.arrow(13, 12, 18, 7, R, 2);
         }},
        {BI_SEGMENT_BY_ANGLE, [](Pen& p, Canvas& c) {
             c.line(3, 18, 19, 18, G);
             p.seg(3, 18, 16, 5);
             c.arc(3, 18, 8, 0, 45, R);
         }},
        {BI_SEGMENT_BY_TRIANGULATION, [](Pen& p, Canvas& c) {
             p.seg(3, 18, 19, 18);
             c.dashed(3, 18, 11, 5, G);
             c.dashed(19, 18, 11, 5, G);
             p.node(11, 5, B);
         }},
        {BI_SEGMENT_PARALLEL, [](Pen& p, Canvas&) {
             p.seg(3, 13, 13, 3);
             // The first segment moved by 6 pixels both ways, which keeps the two exactly
             // parallel.
             p.seg(9, 19, 19, 9, K);
             p.node(9, 19, B);
             p.node(19, 9, B);
         }},
        {BI_SEGMENT_PERPENDICULAR, [](Pen& p, Canvas& c) {
             p.seg(3, 18, 19, 18);
             p.seg(11, 18, 11, 4);
             c.rect(11, 14, 14, 17, G);
         }},
        {BI_SEGMENT_INTERSECTION, [](Pen& p, Canvas&) {
             p.seg(3, 4, 19, 18);
             p.seg(3, 18, 19, 4);
             p.node(11, 11, B);
         }},
        {BI_SEGMENT_INTERSECTION_CLEAN, [](Pen& p, Canvas& c) {
             p.seg(3, 4, 11, 11);
             p.seg(3, 18, 11, 11);
             // The far halves of the two segments are only hinted at in L: these are the parts
             // that the command cuts away beyond the crossing.
             c.dashed(11, 11, 19, 18, L);
             c.dashed(11, 11, 19, 4, L);
             p.node(11, 11, B);
         }},
        {BI_MULTIPLE_INTERSECTIONS, [](Pen& p, Canvas& c) {
             c.line(3, 6, 19, 6, K);
             c.line(3, 15, 19, 15, K);
             c.line(6, 3, 9, 19, K);
             c.line(15, 3, 12, 19, K);
             p.node(6, 6, B);
             p.node(15, 6, B);
             // The nodes are placed by hand at the crossings of slanted lines. The left line goes
             // from column 6 to 9 over 16 rows, so at row 15 it is at 6 + 3 * 12 / 16 = 8.25,
             // drawn at 8. Moving a line means working out its nodes again.
             p.node(8, 15, B);
             p.node(13, 15, B);
         }},
        {BI_MULTIPLE_INTERSECTIONS_CLEAN, [](Pen& p, Canvas& c) {
             c.line(4, 6, 18, 6, K);
             c.line(4, 15, 18, 15, K);
             c.line(7, 4, 9, 17, K);
             c.line(15, 4, 13, 17, K);
             p.node(7, 6, B);
             p.node(14, 6, B);
             p.node(9, 15, B);
             p.node(13, 15, B);
             c.line(2, 20, 20, 20, Gr);
             c.line(16, 18, 20, 20, Gr);
         }},
        {BI_SEGMENT_OPEN, [](Pen& p, Canvas& c) {
             p.seg(3, 17, 9, 11);
             p.seg(13, 7, 19, 3);
             c.line(9, 11, 13, 7, L);
         }},
        {BI_SEGMENT_DIVIDE, [](Pen& p, Canvas& c) {
             p.seg(3, 17, 19, 5);
             c.line(7, 4, 15, 18, R);
             p.node(11, 11, B);
         }},
        {BI_SEGMENT_SECTIONS, [](Pen& p, Canvas&) {
             p.seg(3, 17, 19, 5);
             // The two nodes cut the segment in thirds: a third of 16 columns and 12 rows from
             // (3,17) is (8.3, 13), and two thirds is (13.7, 9), rounded to whole pixels.
             p.node(8, 13, B);
             p.node(14, 9, B);
         }},
        {BI_DELETE_SELECTED_SEGMENTS, [](Pen& p, Canvas& c) {
             p.node(4, 16);
             p.node(17, 6);
             c.dashed(4, 16, 17, 6, G);
             p.cross(11, 11, 3, R);
         }},
        {BI_SEGMENT_STYLE, [](Pen&, Canvas& c) {
             c.line(3, 6, 19, 6, K);
             c.dashed(3, 11, 19, 11, K, 3, 2);
             c.dashed(3, 16, 19, 16, K, 1, 2);
             c.line(3, 17, 19, 17, R);
         }},
        {BI_SEGMENT_SECTIONS_SETTINGS, [](Pen& p, Canvas&) {
             p.seg(3, 8, 19, 8);
             p.node(8, 8, B);
             p.node(13, 8, B);
             gearBadge(p);
         }},
        // Polygons.
        {BI_POLYGON_THICK_WALL, [](Pen&, Canvas& c) {
             // The last argument, false, leaves the polygon open, so that no line joins its two
             // ends. The filling is kept one pixel inside both outlines: they run at columns 3 and
             // 7, and it covers 4 to 6.
             c.poly({3, 18, 3, 4, 18, 4}, K, false);
             c.poly({7, 18, 7, 8, 18, 8}, K, false);
             c.fillPoly({4, 18, 4, 5, 18, 5, 18, 7, 6, 7, 6, 18}, O);
         }},
        {BI_RECTANGLE_THREE_POINTS, [](Pen& p, Canvas& c) {
             // A true rectangle although it is tilted: its sides (7,-9) and (9,7) have the product
             // 63 - 63 = 0. Only three corners carry a node; the fourth follows from them, (3 + 19
             // - 10, 13 + 11 - 4) = (12,20).
             c.poly({3, 13, 10, 4, 19, 11, 12, 20}, K);
             p.node(3, 13);
             p.node(10, 4);
             p.node(19, 11);
         }},
        {BI_RECTANGLE_DIAGONAL, [](Pen& p, Canvas& c) {
             c.rect(3, 5, 19, 17, K);
             c.dashed(3, 17, 19, 5, G);
             p.node(3, 17);
             p.node(19, 5);
         }},
        {BI_DOUBLE_SELECTION, [](Pen&, Canvas& c) {
             c.poly({3, 17, 8, 5, 18, 5}, K, false);
             c.poly({6, 19, 11, 8, 19, 8}, B, false);
         }},
        {BI_POLYGON_DIVIDE, [](Pen& p, Canvas& c) {
             c.poly({3, 17, 3, 5, 19, 5}, K, false);
             p.node(3, 17);
             p.node(3, 11, B);
             p.node(3, 5);
             p.node(11, 5, B);
             p.node(19, 5);
         }},
        // Curves.
        {BI_CURVE_TENSED_SPLINE, [](Pen& p, Canvas&) {
             p.spline(R);
             p.node(3, 14);
             p.node(12, 10, R);
             p.node(21, 14);
         }},
        {BI_CURVE_BEZIER, [](Pen& p, Canvas& c) {
             c.line(3, 17, 6, 4, G);
             c.line(19, 17, 16, 4, G);
             // The curve is a plain half circle between the end nodes, at columns 11 - 8 = 3 and
             // 11 + 8 = 19; it is not computed from the two control nodes, so moving those leaves
             // it as it is.
             c.arc(11, 17, 8, 0, 180, B);
             p.node(3, 17);
             p.node(19, 17);
             p.node(6, 4, G);
             p.node(16, 4, G);
         }},
        {BI_SPLINE_ON_SELECTION, [](Pen& p, Canvas&) {
             p.node(3, 14, M);
             p.node(8, 9, M);
             p.node(14, 13, M);
             p.node(19, 8, M);
             p.spline(B);
         }},
        {BI_TENSED_SPLINE_ON_SELECTION, [](Pen& p, Canvas& c) {
             p.node(3, 14, M);
             p.node(12, 10, M);
             p.node(21, 14, M);
             p.spline(R);
             // The frame in M, together with the nodes in M, tells this picture from that of the
             // tool which takes its points one at a time. It runs at 1 and 21, outside the rest of
             // the drawing.
             c.rect(1, 1, 21, 21, M);
         }},
        {BI_BEZIER_ON_SELECTION, [](Pen& p, Canvas& c) {
             p.node(3, 17, M);
             p.node(6, 4, M);
             p.node(16, 4, M);
             p.node(19, 17, M);
             c.arc(11, 17, 8, 0, 180, B);
             c.rect(1, 1, 21, 21, M);
         }},
        {BI_POLYGON_ON_CURVE, [](Pen& p, Canvas& c) {
             c.arc(11, 16, 8, 0, 180, L);
             c.poly({3, 16, 5, 10, 11, 8, 17, 10, 19, 16}, K, false);
             p.node(5, 10);
             p.node(11, 8);
             p.node(17, 10);
         }},
        {BI_CURVE_REFINE, [](Pen& p, Canvas& c) {
             c.arc(11, 16, 8, 0, 180, B);
             // Marks points on the arc just drawn, so centre (11,16) and radius 8 must match it.
             // The sine is subtracted because rows grow downwards. For 30 degrees: x = 11 + 7 =
             // 18, y = 16 - 4 = 12. Rounding to the nearest keeps both sides alike, 150 degrees
             // giving x = 11 - 7 = 4; cutting off the fraction would pull the points inwards. Each
             // mark is two pixels wide.
             for (int a : {30, 60, 90, 120, 150}) {
                 const int x = 11 + int(std::lround(8 * std::cos(a * M_PI / 180)));
                 const int y = 16 - int(std::lround(8 * std::sin(a * M_PI / 180)));
                 c.px(x, y, R);
                 c.px(x + 1, y, R);
             }
             p.plus(18, 4, 2, R);
         }},
        // Circles.
        {BI_CIRCLE_EDGE_CENTER, [](Pen& p, Canvas& c) {
             c.circle(11, 11, 8, K);
             p.node(19, 11);
             c.line(11, 11, 19, 11, G);
             c.px(11, 11, B);
         }},
        {BI_CIRCLE_DIAMETER, [](Pen& p, Canvas& c) {
             c.circle(11, 11, 8, K);
             c.line(3, 11, 19, 11, G);
             p.node(3, 11);
             p.node(19, 11);
         }},
        {BI_ARC_RADIUS, [](Pen& p, Canvas& c) {
             c.arc(11, 16, 8, 0, 180, K);
             c.line(11, 16, 17, 10, G);
             p.node(3, 16);
             p.node(19, 16);
         }},
        {BI_CIRCLE_THREE_POINTS, [](Pen& p, Canvas& c) {
             c.circle(11, 11, 8, K);
             p.node(5, 6);
             p.node(19, 11);
             p.node(7, 18);
         }},
        {BI_ARC_THREE_POINTS, [](Pen& p, Canvas& c) {
             c.arc(11, 14, 8, 0, 180, K);
             p.node(3, 14);
             p.node(11, 6);
             p.node(19, 14);
         }},
        {BI_NUMERIC_ELLIPSE_ARC, [](Pen&, Canvas& c) {
             c.ellipse(11, 12, 9, 5, K);
             c.text(8, 3, "12", B);
         }},
        {BI_FILLET, [](Pen& p, Canvas& c) {
             c.line(4, 3, 4, 12, K);
             c.line(11, 19, 19, 19, K);
             // The arc joins both lines without a gap: centre (11,12) and radius 7 put its start,
             // at 180 degrees, on (4,12) and its end, at 270 degrees, on (11,19), the very ends of
             // the lines above.
             c.arc(11, 12, 7, 180, 270, R);
             p.node(4, 3);
             p.node(19, 19);
         }},
        {BI_CIRCLES_INTERSECTION, [](Pen& p, Canvas& c) {
             c.circle(8, 11, 6, K);
             c.circle(15, 11, 6, K);
             // The crossings are computed from the circles: the centres are 7 apart, so the points
             // lie 3.5 from each in x and the root of 36 - 12.25, about 4.9, above and below row
             // 11. That gives rows 6 and 16.
             p.node(11, 6, B);
             p.node(11, 16, B);
         }},
        {BI_CIRCLE_LINE_INTERSECTION, [](Pen& p, Canvas& c) {
             c.circle(11, 11, 6, K);
             c.line(2, 15, 20, 9, K);
             p.node(5, 13, B);
             p.node(17, 10, B);
         }},
        {BI_CIRCLE_TANGENTS, [](Pen& p, Canvas& c) {
             c.circle(12, 11, 5, K);
             c.line(2, 20, 17, 5, G);
             c.line(2, 20, 8, 2, G);
             p.node(2, 20);
         }},
        {BI_TWO_CIRCLES_TANGENTS, [](Pen&, Canvas& c) {
             c.circle(6, 12, 4, K);
             c.circle(16, 11, 5, K);
             // The lines join the tops and the bottoms of the circles: 12 - 4 = 8 and 11 - 5 = 6
             // above, 12 + 4 = 16 and 11 + 5 = 16 below.
             c.line(6, 8, 16, 6, B);
             c.line(6, 16, 16, 16, B);
         }},
        // Planes.
        {BI_LINE_PERPENDICULAR_TO_PLANE, [](Pen& p, Canvas& c) {
             p.facet({2, 17, 8, 11, 20, 11, 14, 17}, Sk, B);
             p.seg(11, 14, 11, 2);
             c.rect(11, 11, 13, 13, G);
         }},
        {BI_PLANE_CUT, [](Pen& p, Canvas& c) {
             p.cube(4, 9, 9, 4, K);
             c.line(2, 16, 20, 7, R);
             c.line(2, 17, 20, 8, R);
         }},
        {BI_PROJECTION, [](Pen& p, Canvas&) {
             p.facet({2, 17, 8, 12, 20, 12, 14, 17}, Sk, B);
             p.node(9, 4);
             p.node(15, 6);
             p.arrow(9, 5, 9, 13, R, 2);
             p.arrow(15, 7, 15, 14, R, 2);
         }},
        // Facets.
        {BI_FACET_DELETE_OF_COLOUR, [](Pen& p, Canvas&) {
             p.facet({4, 16, 9, 5, 18, 9, 15, 18}, R);
             p.cross(11, 11, 5, K);
         }},
        {BI_FACET_DELETE_NOT_OF_COLOUR, [](Pen& p, Canvas&) {
             p.facet({3, 14, 7, 4, 12, 9}, R);
             p.facet({10, 16, 14, 8, 19, 18}, Gr);
             p.cross(15, 14, 3, K);
         }},
        {BI_FACET_INVERT_NORMALS, [](Pen& p, Canvas&) {
             p.facet({3, 15, 11, 11, 19, 15, 11, 19}, Sk);
             // The two arrows run opposite ways, the long one up from the facet and the short one
             // down, to show the normal being turned over.
             p.arrow(11, 15, 11, 3, R, 3);
             p.arrow(13, 5, 13, 9, B, 2);
         }},
        {BI_FACET_PICK_COLOUR, [](Pen& p, Canvas& c) {
             p.facet({3, 17, 7, 9, 15, 12, 12, 19}, Gr);
             c.line(12, 10, 19, 3, K);
             c.line(13, 10, 20, 3, K);
             c.fill(17, 2, 20, 5, Dk);
         }},
        {BI_FACET_COLOUR, [](Pen& p, Canvas& c) {
             p.facet({3, 17, 7, 9, 15, 12, 12, 19}, R);
             c.fill(12, 2, 19, 8, Br);
             c.line(15, 8, 12, 12, K);
         }},
        {BI_FACET_SUBDIVIDE, [](Pen& p, Canvas& c) {
             p.facet({3, 18, 11, 3, 19, 18}, Y);
             // The three lines join the middles of the triangle's sides, (7,10.5), (15,10.5) and
             // (11,18), with the halves rounded to row 11, and so cut it into four.
             c.line(7, 11, 15, 11, K);
             c.line(7, 11, 11, 18, K);
             c.line(15, 11, 11, 18, K);
         }},
        {BI_FACET_SELECT_BY_COLOUR, [](Pen& p, Canvas& c) {
             p.facet({3, 12, 7, 4, 11, 12}, R);
             p.facet({11, 19, 15, 11, 19, 19}, R);
             p.facet({12, 9, 19, 4, 18, 10}, Gr);
             c.dashed(2, 2, 20, 2, K);
         }},
        {BI_FACET_SHOW_EDGES, [](Pen& p, Canvas& c) {
             p.facet({3, 16, 9, 5, 18, 9, 15, 18}, L, G);
             // The facet gets its own outline in G first; the four sides are then drawn again in R
             // on the same corners, so they must be kept equal to the facet's.
             c.line(3, 16, 9, 5, R);
             c.line(9, 5, 18, 9, R);
             c.line(18, 9, 15, 18, R);
             c.line(15, 18, 3, 16, R);
         }},
        {BI_FACET_SHOW_NORMALS, [](Pen& p, Canvas&) {
             p.facet({2, 16, 10, 12, 20, 16, 12, 20}, Sk);
             p.arrow(11, 16, 11, 3, R, 3);
         }},
        {BI_FACET_ATTRIBUTES, [](Pen& p, Canvas& c) {
             p.facet({3, 14, 8, 4, 15, 8, 12, 16}, Sk);
             c.fill(13, 13, 20, 20, W);
             c.rect(13, 13, 20, 20, K);
             c.line(15, 15, 18, 15, K);
             c.line(15, 18, 18, 18, K);
         }},
        {BI_FACET_ORIENT_TO_VIEW, [](Pen& p, Canvas&) {
             p.eye(6, 6);
             p.facet({8, 17, 14, 11, 20, 17, 14, 21}, Sk);
             p.arrow(14, 16, 8, 9, R, 2);
         }},
        {BI_FACET_MERGE, [](Pen& p, Canvas& c) {
             p.facet({3, 16, 11, 6, 11, 19}, Sk);
             p.facet({11, 6, 19, 16, 11, 19}, Sk);
             // Goes over the edge that the two facets share, from (11,6) to (11,19), and stops a
             // pixel before both ends so that the outer corners stay whole.
             c.dashed(11, 7, 11, 18, R);
         }},
        {BI_VECTORIZE_EDGES, [](Pen& p, Canvas&) {
             p.facet({3, 16, 9, 5, 18, 9, 15, 18}, Sk, L);
             p.seg(3, 16, 9, 5);
             p.seg(18, 9, 15, 18);
         }},
        // Surfaces and volumes.
        {BI_THERMOFORM, [](Pen& p, Canvas& c) {
             // The form is drawn before the sheet, which covers it from row 13 down. Only the top
             // of the arc, which reaches row 20 - 9 = 11, shows above the sheet.
             c.arc(11, 20, 9, 20, 160, K);
             p.facet({2, 13, 20, 13, 20, 19, 2, 19}, Lg, Gr);
             p.arrow(11, 2, 11, 9, R, 2);
         }},
        {BI_ALTIMETRIC_MAPPING, [](Pen& p, Canvas& c) {
             p.grid(3, 12, 19, 19, 4, G);
             p.node(7, 7);
             p.node(15, 5);
             c.dashed(7, 8, 7, 12, B);
             c.dashed(15, 6, 15, 12, B);
         }},
        {BI_PATCH, [](Pen& p, Canvas&) {
             p.facet({3, 17, 7, 4, 18, 6, 19, 17}, Lg);
             p.grid(7, 8, 16, 15, 4, Gr);
             p.node(3, 17);
             p.node(7, 4);
             p.node(18, 6);
             p.node(19, 17);
         }},
        {BI_REVOLUTION, [](Pen& p, Canvas& c) {
             c.line(11, 2, 11, 20, G);
             c.ellipse(11, 6, 7, 2, K);
             c.ellipse(11, 16, 5, 2, K);
             // The slanted sides join the ends of the two ellipses: 11 - 7 = 4 and 11 - 5 = 6 on
             // the left, 18 and 16 on the right. A change of either radius has to be followed
             // here.
             c.line(4, 6, 6, 16, K);
             c.line(18, 6, 16, 16, K);
             p.head(7, 20, 10, 20, R, 2);
         }},
        {BI_COVERING, [](Pen& p, Canvas& c) {
             c.poly({3, 8, 10, 4, 19, 8}, K, false);
             c.poly({3, 16, 10, 12, 19, 16}, K, false);
             p.facet({3, 8, 10, 4, 10, 12, 3, 16}, Sk, K);
             p.facet({10, 4, 19, 8, 19, 16, 10, 12}, Lg, K);
         }},
        {BI_TUBING, [](Pen& p, Canvas& c) {
             c.arc(11, 20, 12, 95, 175, K);
             c.arc(11, 20, 8, 95, 175, K);
             c.ellipse(5, 19, 2, 1, K);
             c.ellipse(12, 10, 1, 2, K);
             p.node(0, 20, R);
         }},
        // Transforms.
        {BI_ROTATION, [](Pen& p, Canvas& c) {
             p.node(11, 11, K);
             c.rect(13, 5, 18, 10, K);
             c.arc(11, 11, 8, 200, 330, R);
             p.head(4, 14, 3, 10, R, 3);
         }},
        {BI_SCALING, [](Pen& p, Canvas& c) {
             c.rect(8, 8, 14, 14, K);
             c.dashed(3, 3, 19, 3, G);
             c.dashed(3, 19, 19, 19, G);
             c.dashed(3, 3, 3, 19, G);
             c.dashed(19, 3, 19, 19, G);
             p.arrow(14, 14, 18, 18, R, 2);
             p.node(11, 11, B);
         }},
        {BI_DUPLICATE_TRANSLATE, [](Pen& p, Canvas& c) {
             c.rect(3, 12, 8, 17, K);
             c.rect(13, 4, 18, 9, K);
             c.fill(4, 13, 7, 16, Sk);
             c.fill(14, 5, 17, 8, Sk);
             p.arrow(8, 12, 13, 8, R, 2);
         }},
        {BI_ROTATION_ANY_AXIS, [](Pen& p, Canvas& c) {
             c.line(3, 19, 19, 3, G);
             c.ellipse(11, 11, 7, 3, R);
             p.head(15, 13, 18, 11, R, 3);
             p.node(3, 19);
             p.node(19, 3);
         }},
        {BI_SCALING_AROUND_NODE, [](Pen& p, Canvas& c) {
             c.rect(6, 6, 12, 12, K);
             // Both squares start at the corner (6,6), where the node is. That corner stays in
             // place while the side grows from 6 to 12.
             c.rect(6, 6, 18, 18, G);
             p.node(6, 6);
             p.arrow(12, 12, 17, 17, R, 2);
         }},
        {BI_SYMMETRY_POINT_2D, [](Pen& p, Canvas& c) {
             p.facet({3, 7, 8, 5, 8, 11}, Sk);
             p.facet({19, 15, 14, 17, 14, 11}, Sk);
             p.node(11, 11, R);
             // The facets are the same as in the 3D picture of this symmetry; the digit is there
             // to tell the two buttons apart.
             c.text(2, 15, "2", K);
         }},
        {BI_SYMMETRY_AXIS_3D, [](Pen& p, Canvas& c) {
             c.dashed(11, 2, 11, 20, R);
             p.facet({3, 6, 8, 4, 8, 12}, Sk);
             p.facet({19, 6, 14, 4, 14, 12}, Sk);
             c.text(2, 15, "3", K);
         }},
        {BI_SYMMETRY_PLANE_2D, [](Pen& p, Canvas&) {
             p.facet({9, 3, 13, 6, 13, 20, 9, 17}, Lg, Gr);
             p.facet({2, 8, 7, 6, 7, 13}, Sk);
             p.facet({20, 8, 15, 6, 15, 13}, Sk);
         }},
        {BI_ALIGN_GRID, [](Pen& p, Canvas&) {
             // With a step of 8 from 3 to 19 the grid falls on 3, 11 and 19, and the three nodes
             // are placed on its crossings.
             p.grid(3, 3, 19, 19, 8, B);
             p.node(11, 11);
             p.node(19, 3);
             p.node(3, 19);
         }},
        {BI_ALIGN_DIRECTION, [](Pen& p, Canvas& c) {
             c.line(3, 19, 19, 3, B);
             // The three aligned nodes lie exactly on the line, where column and row add up to 22.
             // The one in G is off the line, with an arrow showing it being brought over.
             p.node(7, 15);
             p.node(11, 11);
             p.node(15, 7);
             p.node(5, 7, G);
             p.arrow(6, 8, 8, 12, R, 2);
         }},
        {BI_PROJECT_DIRECTION, [](Pen& p, Canvas& c) {
             c.line(2, 18, 20, 18, B);
             p.node(6, 6);
             p.node(15, 9);
             c.dashed(6, 7, 6, 17, R);
             c.dashed(15, 10, 15, 17, R);
             p.node(6, 18, B);
             p.node(15, 18, B);
         }},
        {BI_CRUMPLE, [](Pen&, Canvas& c) {
             c.poly({3, 12, 6, 6, 9, 14, 12, 5, 15, 15, 18, 8, 20, 12}, K, false);
             // The same zigzag four rows lower, point by point; the two give the crumpled sheet
             // its depth.
             c.poly({3, 16, 6, 10, 9, 18, 12, 9, 15, 19, 18, 12, 20, 16}, G, false);
         }},
        // Dimensions.
        {BI_COT_CREATE_ON_SELECTION, [](Pen& p, Canvas& c) {
             p.node(4, 16, M);
             p.node(18, 16, M);
             p.dimension(4, 18, 9, B);
             c.rect(1, 1, 21, 21, M);
         }},
        {BI_COT_MODIFY, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 12, B);
             c.text(6, 4, "12", K);
             c.line(15, 3, 20, 8, R);
             c.line(15, 4, 19, 8, R);
         }},
        {BI_COT_STANDARD, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 14, B);
             c.text(5, 5, "STD", K);
         }},
        {BI_COT_ALIGN, [](Pen& p, Canvas& c) {
             p.dimension(3, 10, 8, B);
             p.dimension(12, 19, 8, B);
             c.dashed(2, 5, 20, 5, R);
             p.dimension(3, 19, 16, B);
         }},
        {BI_COT_BREAK, [](Pen& p, Canvas& c) {
             p.dimension(3, 9, 11, B);
             p.dimension(13, 19, 11, B);
             c.line(10, 6, 12, 16, R);
         }},
        {BI_COT_FRONT, [](Pen& p, Canvas& c) {
             c.fill(3, 9, 13, 18, L);
             c.rect(3, 9, 13, 18, G);
             // The front rectangle is filled and drawn after the other, so it hides the part they
             // share, columns 8 to 13 and rows 9 to 13. The picture for sending to the back keeps
             // both places but swaps the order and the colours.
             c.fill(8, 4, 18, 13, Sk);
             c.rect(8, 4, 18, 13, B);
             p.arrow(18, 20, 18, 15, R, 2);
         }},
        {BI_COT_BACK, [](Pen& p, Canvas& c) {
             c.fill(8, 4, 18, 13, L);
             c.rect(8, 4, 18, 13, G);
             c.fill(3, 9, 13, 18, Sk);
             c.rect(3, 9, 13, 18, B);
             p.arrow(18, 15, 18, 20, R, 2);
         }},
        {BI_COT_APPLY_STYLE, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 14, B);
             // The same brush, at the same place, as in the facet colour picture, so that the two
             // commands which apply an attribute look related.
             c.fill(12, 2, 19, 8, Br);
             c.line(15, 8, 12, 12, K);
         }},
        {BI_COT_FORCE_VALUE, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 15, B);
             c.text(4, 4, "=", R);
             c.text(9, 4, "10", K);
         }},
        {BI_COT_TEXT_LARGER, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 17, B);
             c.text(4, 3, "A", K, 2);
             p.arrow(16, 11, 16, 3, R, 2);
         }},
        {BI_COT_TEXT_SMALLER, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 17, B);
             c.text(5, 6, "A", K);
             p.arrow(16, 3, 16, 11, R, 2);
         }},
        {BI_COT_TRANSFER, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 12, 12, K);
             for (int k = 0; k < 12; k += 3) c.line(3 + k, 3, 3, 3 + k, G);
             p.arrow(12, 14, 19, 19, R, 2);
             p.node(19, 19, R);
         }},
        // Measures.
        {BI_MEASURE_ANGLE, [](Pen& p, Canvas& c) {
             c.line(3, 18, 19, 18, K);
             c.line(3, 18, 14, 5, K);
             // The slanted side rises 13 rows over 11 columns, an angle of about 49.8 degrees,
             // hence the arc's end at 50.
             c.arc(3, 18, 9, 0, 50, R);
             p.node(3, 18);
             c.text(14, 11, "a", R);
         }},
        {BI_MEASURE_PERIMETER, [](Pen& p, Canvas& c) {
             p.facet({3, 16, 7, 5, 17, 6, 19, 17}, Lg);
             c.poly({3, 16, 7, 5, 17, 6, 19, 17}, R);
             c.text(9, 9, "S", K);
         }},
        {BI_MEASURE_SURFACE, [](Pen& p, Canvas& c) {
             p.facet({3, 16, 7, 5, 17, 6, 19, 17}, Sk);
             c.text(9, 9, "S", K);
             // The frame in M is what distinguishes this picture from the perimeter one, which has
             // the same shape and letter but draws the outline in R.
             c.rect(1, 1, 21, 21, M);
         }},
        {BI_MEASURE_VOLUME, [](Pen& p, Canvas& c) {
             p.cube(4, 9, 9, 4, K);
             c.text(7, 12, "V", R);
         }},
        // Primitive bodies.
        {BI_BODY_SPHEROID, [](Pen& p, Canvas&) { p.sphere(11, 11, 8); }},
        {BI_BODY_HEMISPHEROID, [](Pen&, Canvas& c) {
             // The polygon only roughly fills the dome. The arc, with radius 8, and the flat
             // ellipse for the base follow it and give the clean outline.
             c.fillPoly({3, 16, 5, 9, 11, 5, 17, 9, 19, 16}, Sk);
             c.arc(11, 16, 8, 0, 180, K);
             c.ellipse(11, 16, 8, 2, K);
         }},
        {BI_BODY_CYLINDROID, [](Pen& p, Canvas&) { p.cylinder(11, 5, 17, 7); }},
        {BI_BODY_PYRAMID, [](Pen& p, Canvas&) {
             p.facet({3, 17, 11, 3, 11, 20}, Sk);
             p.facet({11, 3, 19, 16, 11, 20}, B);
         }},
        {BI_BODY_CONOID, [](Pen&, Canvas& c) {
             c.fillPoly({3, 17, 11, 3, 19, 17}, Sk);
             c.line(3, 17, 11, 3, K);
             c.line(19, 17, 11, 3, K);
             c.ellipse(11, 17, 8, 2, K);
         }},
        // Matter.
        {BI_ORIENT_NORMALS, [](Pen& p, Canvas&) {
             solid(p, p.c, 2);
             // Both arrows start on the solid's border, at its top corner and on its left side,
             // and lead away from it, the way outward normals do.
             p.arrow(11, 4, 11, 0, R, 2);
             p.arrow(4, 12, 1, 13, R, 2);
         }},
        {BI_OBJECT_CHECK, [](Pen& p, Canvas&) {
             solid(p, p.c, 0);
             p.check(13, 14, Gr);
         }},
        {BI_OBJECT_CLEAN, [](Pen& p, Canvas& c) {
             solid(p, p.c, 3);
             c.line(14, 2, 20, 8, Br);
             c.fill(17, 6, 21, 10, Y);
         }},
        {BI_BOOLEAN_INTERSECTION, [](Pen&, Canvas& c) { boolean(c, 1); }},
        {BI_BOOLEAN_SUBTRACTION, [](Pen&, Canvas& c) { boolean(c, 2); }},
        {BI_BOOLEAN_ENVELOPE_SUBTRACTION, [](Pen&, Canvas& c) { boolean(c, 3); }},
        {BI_BOOLEAN_ENVELOPE_SUBTRACTION_REVERSE, [](Pen&, Canvas& c) { boolean(c, 4); }},
        {BI_BOOLEAN_INTERSECTION_PROFILE, [](Pen&, Canvas& c) { boolean(c, 5); }},
        {BI_BOOLEAN_SYMMETRIC_DIFFERENCE, [](Pen&, Canvas& c) { boolean(c, 6); }},
        // Render modes.
        {BI_RENDER_WIREFRAME, [](Pen& p, Canvas&) { p.cube(4, 9, 9, 5, K); }},
        {BI_RENDER_SOLID_FAST, [](Pen& p, Canvas& c) {
             solid(p, p.c, 1);
             // Three short lines on the left, in the margin beside the solid, suggest speed. They
             // end at column 3 or 4, where the solid begins.
             c.line(1, 5, 4, 5, R);
             c.line(0, 9, 3, 9, R);
             c.line(1, 13, 3, 13, R);
         }},
        {BI_RENDER_SOLID_PAINTER, [](Pen& p, Canvas& c) {
             solid(p, p.c, 2);
             c.fill(15, 2, 20, 6, Br);
             c.line(14, 6, 12, 9, K);
         }},
        {BI_RENDER_SOLID_BSP, [](Pen& p, Canvas& c) {
             solid(p, p.c, 3);
             c.line(2, 2, 2, 20, R);
             c.text(15, 1, "B", R);
         }},
        {BI_RENDER_OPENGL, [](Pen& p, Canvas& c) {
             p.sphere(11, 12, 7, Sk);
             // A highlight, drawn after the sphere so that it is not covered. It sits up and to
             // the left of the sphere's middle, as if lit from there.
             c.disc(8, 9, 2, W);
             c.text(3, 1, "GL", R);
         }},
    };
    return pictures;
}

}  // namespace art
