// OpenGL contexts on memory bitmaps and windows: the picture reaches the
// target, matches the reference within a small tolerance, follows the
// target's size, and GDI drawing over it behaves as on any other picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless.h"
#include "platform/windows.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"

namespace {

using vtest::Canvas;
using vtest::Picture;

// The reference pictures come from Mesa's software rasteriser: a machine with
// a graphics card draws through it as well. Its shading may differ in the
// last bits between processors; edges and coverage do not.
[[maybe_unused]] const bool kSoftwareRendering = setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1) == 0;
// Goes only to comparisons with the stored picture. Two pictures drawn in the same run are
// compared exactly, or through channelDelta.
constexpr int kTolerance = 6;
const char* const kScene = "platform/gl/scene.png";

// Returns the largest difference over the three low bytes, not their sum, and ignores the top byte
// because shift ends at 16. For 0x102030 and 0x102844 the differences are 20, 8 and 0, so the
// result is 20.
int channelDelta(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        if (d > worst)
            worst = d;
    }
    return worst;
}

PIXELFORMATDESCRIPTOR descriptor(DWORD flags)
{
    // Value-initialised, so every field not set below asks for nothing in particular. A stray
    // value in one of them could change which format ChoosePixelFormat finds.
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = flags;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    return pfd;
}
// Only the window kind is double-buffered. With the bitmap kind the picture has to reach the
// target on glFinish or when the context is released, even without a swap.
const DWORD kWindowKind = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
const DWORD kBitmapKind = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;

// Sets the pixel format of the kind and creates a context current on hdc, as
// the program's renderer does.
HGLRC createContext(HDC hdc, DWORD kind)
{
    // The order is fixed: the format must be set on the DC before wglCreateContext, which returns
    // null on a DC without one.
    const PIXELFORMATDESCRIPTOR pfd = descriptor(kind);
    const int format = ChoosePixelFormat(hdc, &pfd);
    if (format == 0 || !SetPixelFormat(hdc, format, &pfd))
        return nullptr;
    HGLRC rc = wglCreateContext(hdc);
    // A context that cannot be made current is deleted here, so a non-null result is a context
    // already current on hdc and a null result leaves no handle to free.
    if (rc && !wglMakeCurrent(hdc, rc)) {
        wglDeleteContext(rc);
        return nullptr;
    }
    return rc;
}

// An empty initialiser gives the scene of the reference picture; only the lighting test turns the
// option off.
struct SceneOptions {
    bool twoSided = true;
};

// The renderer's fixed state, four coloured directional lights, and a display
// list: a cube whose top is cut by a clip plane (showing its inside, back
// faces), a free-standing quad turned away from the eye, and black edges
// drawn over the faces thanks to the polygon offset.
GLuint setUpScene(const SceneOptions& options)
{
    // Needs a current context, since all of this is state of that context. The display list
    // returned belongs to it too, and stays usable when the context moves to another bitmap.
    glEnable(GL_DEPTH_TEST);
    // The tracked faces and parameters are chosen before tracking is enabled, because enabling it
    // at once copies the current colour into the material. Without tracking, the glColor calls in
    // the list would have no effect on lit faces.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat specular[] = {1, 1, 1, 1};
    const GLfloat emission[] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50);
    // With two sides, back faces are lit with their normal reversed; with one side they get the
    // shading of the front.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, options.twoSided ? GL_TRUE : GL_FALSE);
    const GLfloat ambient[] = {0.15f, 0.15f, 0.15f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // The fourth component is 0, which makes each light directional. OpenGL transforms these by
    // the modelview matrix of the moment, still the identity of a fresh context, and the camera
    // sits in the projection, so the directions are in the scene's own coordinates.
    const GLfloat directions[4][4] = {
        {-1, -0.3f, 0.4f, 0}, {0.2f, -1, 0.3f, 0}, {0.3f, 0.2f, 1, 0}, {0.5f, 1, -0.2f, 0}};
    const GLfloat colours[4][4] = {
        {0.8f, 0.3f, 0.3f, 1}, {0.3f, 0.8f, 0.3f, 1}, {0.3f, 0.3f, 0.8f, 1}, {0.6f, 0.6f, 0.6f, 1}};
    const GLfloat noHighlight[] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        glLightfv(GL_LIGHT0 + i, GL_POSITION, directions[i]);
        glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, colours[i]);
        // Only light 2 gives a highlight. Black is set explicitly for the others because light 0
        // has a white specular colour by default.
        glLightfv(GL_LIGHT0 + i, GL_SPECULAR, i == 2 ? colours[i] : noHighlight);
        glEnable(GL_LIGHT0 + i);
    }
    glEnable(GL_LIGHTING);
    // A positive offset moves filled polygons away from the eye in depth. Lines are not filled
    // polygons and keep their depth, so an edge wins the depth test against the face it lies on.
    glPolygonOffset(1, 1);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_NORMALIZE);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The aspect ratio comes from the viewport the context received with its target, so the scene
    // fits any bitmap size: 128 x 96 gives 1.33, 60 x 44 gives 1.36.
    gluPerspective(38, static_cast<double>(viewport[2]) / viewport[3], 1, 100);
    // The camera goes into the projection matrix, after the perspective, and the modelview matrix
    // stays the identity. A test that rebuilds the projection for another size repeats these two
    // calls with the same numbers.
    gluLookAt(4, -6, 4, 0.3, 0, 0, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const GLdouble plane[] = {0, 0, -1, 0.55};  // keeps z <= 0.55
    // The plane is transformed by the modelview matrix current at this call, so the identity has
    // to be loaded before. A point stays when 0.55 - z is not negative: the top face at z = 1
    // gives -0.45 and vanishes whole, while the side faces are cut part of the way up.
    glClipPlane(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);

    // Corners 0 to 3 go round the bottom and 4 to 7 stand above them in the same order. The faces
    // and edges below are indices into this table.
    static const GLfloat corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                          {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Each face is wound counter-clockwise seen from outside, which OpenGL takes as the front by
    // default. Reversing one would swap its lit side. The normals and colours share the face
    // index, so the three tables must keep the same order.
    static const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    static const GLfloat normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    static const GLubyte faceColours[6][3] = {{200, 200, 40},  {40, 200, 200},  {220, 120, 40},
                                              {120, 220, 120}, {160, 160, 240}, {240, 160, 200}};

    const GLuint list = glGenLists(1);
    // GL_COMPILE records without drawing; nothing appears until drawFrame calls the list. The
    // lights, matrices and clip plane set above are not in the list but in the context.
    glNewList(list, GL_COMPILE);
    for (int f = 0; f < 6; ++f) {
        glColor3ubv(faceColours[f]);
        glBegin(GL_QUADS);
        glNormal3fv(normals[f]);
        for (int v : faces[f])
            glVertex3fv(corners[v]);
        glEnd();
    }
    // Wound and lit as facing away from the eye: the eye sees its back face.
    glColor3ub(230, 230, 230);
    glBegin(GL_QUADS);
    // The eye is at y = -6, so a normal along +y points away from it. The winding agrees with the
    // normal, which makes the visible side a back face for OpenGL as well.
    glNormal3f(0, 1, 0);
    glVertex3f(1.6f, 1.2f, -1);
    glVertex3f(1.6f, 1.2f, 0.3f);
    glVertex3f(2.8f, 1.2f, 0.3f);
    glVertex3f(2.8f, 1.2f, -1);
    glEnd();
    // Under lighting the lines would be shaded with the last normal instead of being plain black.
    glDisable(GL_LIGHTING);
    glColor3ub(0, 0, 0);
    glBegin(GL_LINES);
    // Bottom ring, top ring, then the uprights. The top ring at z = 1 falls to the clip plane, and
    // the uprights end at its height.
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        glVertex3fv(corners[e[0]]);
        glVertex3fv(corners[e[1]]);
    }
    glEnd();
    // The list is played more than once in some tests. Without this, the second playing would draw
    // its faces unlit.
    glEnable(GL_LIGHTING);
    glEndList();
    return list;
}

void drawFrame(GLuint list)
{
    // The clear covers the whole target, which lets a test detect undrawn pixels by their old
    // colour. The depth buffer is cleared too, or the depths of an earlier frame would reject the
    // faces of this one.
    glClearColor(0.1f, 0.15f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list);
}

// The size at which the scene is compared with the reference picture.
constexpr int kWidth = 128;
constexpr int kHeight = 96;

LRESULT CALLBACK plainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A visible top-level window whose client area is kWidth x kHeight.
HWND createGlWindow()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = "GlTestWindow";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&wc);
    // AdjustWindowRect grows the rectangle outwards, so left and top become negative and the
    // window size is a difference of edges. With a border of one pixel, -1 to 129 gives a width of
    // 130 around a client area of 128.
    RECT r{0, 0, kWidth, kHeight};
    AdjustWindowRect(&r, WS_POPUP | WS_BORDER, FALSE);
    HWND hwnd = CreateWindow("GlTestWindow", "gl", WS_POPUP | WS_BORDER | WS_VISIBLE, 40, 30, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    // Handles the messages of creation and first paint now, so that a late background paint does
    // not cover a picture drawn afterwards.
    Headless_RunUntilIdle();
    return hwnd;
}

class GlContextTest : public vtest::HeadlessTest {
  protected:
    // Deletes only the context that is still current. A test that releases its context must delete
    // it itself. The test body's local Canvas objects are already destroyed at this point.
    void TearDown() override
    {
        if (HGLRC rc = wglGetCurrentContext()) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(rc);
        }
        vtest::HeadlessTest::TearDown();
    }
};

TEST_F(GlContextTest, PixelFormatsOfTheRendererKinds)
{
    Canvas target(8, 8);
    EXPECT_EQ(GetPixelFormat(target.dc), 0);
    // The same DC takes both kinds in turn: a second SetPixelFormat must succeed, and
    // GetPixelFormat must then give the newer format.
    for (DWORD kind : {kWindowKind, kBitmapKind}) {
        const PIXELFORMATDESCRIPTOR want = descriptor(kind);
        const int format = ChoosePixelFormat(target.dc, &want);
        ASSERT_GT(format, 0);
        ASSERT_TRUE(SetPixelFormat(target.dc, format, &want));
        EXPECT_EQ(GetPixelFormat(target.dc), format);
    }

    PIXELFORMATDESCRIPTOR indexed = descriptor(kWindowKind);
    indexed.iPixelType = PFD_TYPE_COLORINDEX;
    EXPECT_EQ(ChoosePixelFormat(target.dc, &indexed), 0);
    EXPECT_EQ(ChoosePixelFormat(target.dc, nullptr), 0);
    // Format numbers start at 1; 0 is what ChoosePixelFormat returns for failure.
    EXPECT_FALSE(SetPixelFormat(target.dc, 0, nullptr));
    EXPECT_FALSE(SetPixelFormat(target.dc, 1000, nullptr));  // far beyond the formats there are
}

TEST_F(GlContextTest, MisuseFailsWithoutHarm)
{
    Canvas noFormat(8, 8);
    EXPECT_EQ(wglCreateContext(noFormat.dc), nullptr);

    Canvas target(8, 8);
    HGLRC rc = createContext(target.dc, kBitmapKind);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), target.dc);
    EXPECT_FALSE(SwapBuffers(noFormat.dc));  // no context is current on it
    // The refused call must leave the earlier binding as it was, which the next line checks.
    EXPECT_FALSE(wglMakeCurrent(noFormat.dc, rc));
    EXPECT_EQ(wglGetCurrentContext(), rc);

    // Deleting the current context leaves none current, and the handle dead.
    EXPECT_TRUE(wglDeleteContext(rc));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    EXPECT_FALSE(wglMakeCurrent(target.dc, rc));
    EXPECT_FALSE(wglDeleteContext(rc));
    EXPECT_FALSE(SwapBuffers(target.dc));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));

    // A bitmap export wider than OpenGL can draw fails instead of drawing a part.
    Canvas wide(40000, 2);
    // Whichever step of createContext refuses the width, the helper returns null, and no half-made
    // context may remain current.
    rc = createContext(wide.dc, kBitmapKind);
    EXPECT_EQ(rc, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST_F(GlContextTest, SceneInBitmapMatchesReference)
{
    Canvas target(kWidth, kHeight);
    ASSERT_NE(createContext(target.dc, kBitmapKind), nullptr);
    drawFrame(setUpScene({}));
    // The bitmap kind has no back buffer, yet the swap must succeed and leave the finished picture
    // in the bitmap.
    EXPECT_TRUE(SwapBuffers(target.dc));
    EXPECT_TRUE(vtest::matchesReference(target.picture(), kScene, kTolerance));
}

TEST_F(GlContextTest, SceneInWindowMatchesReference)
{
    HWND hwnd = createGlWindow();
    HDC hdc = GetDC(hwnd);
    ASSERT_NE(createContext(hdc, kWindowKind), nullptr);
    drawFrame(setUpScene({}));
    // Taken after drawing and before glFinish, so equality below shows that finishing alone moves
    // nothing to the window.
    const Picture before = vtest::captureDC(hdc);
    glFinish();  // double-buffered: nothing shows before the swap
    EXPECT_EQ(vtest::captureDC(hdc).pixels, before.pixels);

    // The pixel format belongs to the window: another of its device
    // contexts has it and can swap.
    HDC other = GetDC(hwnd);
    EXPECT_EQ(GetPixelFormat(other), GetPixelFormat(hdc));
    EXPECT_TRUE(SwapBuffers(other));
    // Read through the first DC although the swap went through the other: both show the same
    // window.
    EXPECT_TRUE(vtest::matchesReference(vtest::captureDC(hdc), kScene, kTolerance));
    ReleaseDC(hwnd, other);
    ReleaseDC(hwnd, hdc);
}

TEST_F(GlContextTest, SingleBufferedPictureReachesBitmapOnFinishAndRelease)
{
    Canvas first(kWidth, kHeight);
    HGLRC rc = createContext(first.dc, kBitmapKind);
    ASSERT_NE(rc, nullptr);
    const GLuint list = setUpScene({});
    drawFrame(list);
    glFinish();
    EXPECT_TRUE(vtest::matchesReference(first.picture(), kScene, kTolerance));

    Canvas second(kWidth, kHeight);
    // The new target needs the context's own pixel format before the context can move to it. With
    // a valid format number the descriptor may be null.
    ASSERT_TRUE(SetPixelFormat(second.dc, GetPixelFormat(first.dc), nullptr));
    ASSERT_TRUE(wglMakeCurrent(second.dc, rc));
    drawFrame(list);
    // No swap and no glFinish here: releasing the context alone must bring the picture to the
    // second bitmap.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(second.picture().pixels, first.picture().pixels);
    wglDeleteContext(rc);
}

TEST_F(GlContextTest, TwoSidedLightingOffChangesOnlyBackFaces)
{
    Canvas twoSided(kWidth, kHeight);
    ASSERT_NE(createContext(twoSided.dc, kBitmapKind), nullptr);
    drawFrame(setUpScene({}));
    SwapBuffers(twoSided.dc);
    // Deleted before the next context is created, because TearDown would find only the one current
    // at the end.
    wglDeleteContext(wglGetCurrentContext());

    Canvas oneSided(kWidth, kHeight);
    ASSERT_NE(createContext(oneSided.dc, kBitmapKind), nullptr);
    drawFrame(setUpScene({.twoSided = false}));
    SwapBuffers(oneSided.dc);

    // Project a point of the turned-away quad and one of the cube's front
    // face to find their pixels.
    auto pixelOf = [](double x, double y, double z) {
        // Uses the matrices of the context current at the call. Both pictures have the same size
        // and camera, so one projection serves for both.
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble wx, wy, wz;
        gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
        // gluProject counts y from the bottom and the picture counts rows from the top. At height
        // 96, a wy of 10 becomes row 85.
        return POINT{static_cast<LONG>(wx), static_cast<LONG>(viewport[3] - 1 - wy)};
    };
    // The centre of the quad: (1.6 + 2.8) / 2 = 2.2 and (-1 + 0.3) / 2 = -0.35. The front point
    // lies at z = -0.2, below the cut at 0.55 and clear of the black edges.
    const POINT back = pixelOf(2.2, 1.2, -0.35);
    const POINT front = pixelOf(0, -1, -0.2);
    const Picture a = twoSided.picture();
    const Picture b = oneSided.picture();
    // With two sides the quad is lit as if facing -y, mostly by light 1; with one side it keeps +y
    // and light 3 dominates. The front face has the same normal either way, so it may differ only
    // by rounding.
    EXPECT_GT(channelDelta(a.at(back.x, back.y), b.at(back.x, back.y)), 20);
    EXPECT_LE(channelDelta(a.at(front.x, front.y), b.at(front.x, front.y)), 2);
}

TEST_F(GlContextTest, ContextOnSecondBitmapRendersAtItsSize)
{
    Canvas first(kWidth, kHeight);
    HGLRC rc = createContext(first.dc, kBitmapKind);
    ASSERT_NE(rc, nullptr);
    const GLuint list = setUpScene({});
    drawFrame(list);
    SwapBuffers(first.dc);
    const Picture firstPicture = first.picture();

    constexpr int w = 60, h = 44;
    // The magenta fill marks pixels the context never reached; the loop below looks for that
    // colour.
    Canvas second(w, h, RGB(255, 0, 255));
    ASSERT_TRUE(SetPixelFormat(second.dc, GetPixelFormat(first.dc), nullptr));
    ASSERT_TRUE(wglMakeCurrent(second.dc, rc));
    // Standard OpenGL sets the viewport only when a context is first made current. Here a move to
    // a bitmap of another size must set it again.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], w);
    EXPECT_EQ(viewport[3], h);
    // Only the projection depends on the aspect ratio, so it alone is rebuilt. It must repeat
    // setUpScene exactly, since the picture is compared pixel for pixel with that of a fresh
    // context.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(38, static_cast<double>(w) / h, 1, 100);
    gluLookAt(4, -6, 4, 0.3, 0, 0, 0, 0, 1);
    drawFrame(list);
    ASSERT_TRUE(SwapBuffers(second.dc));
    const Picture reused = second.picture();
    for (uint32_t p : reused.pixels)
        ASSERT_NE(p, 0xFF00FFu) << "part of the bitmap was not drawn";
    // Drawing on the second bitmap must not write to the one the context left.
    EXPECT_EQ(first.picture().pixels, firstPicture.pixels);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc);

    // A fresh context made for the small bitmap draws the same picture.
    Canvas third(w, h);
    ASSERT_NE(createContext(third.dc, kBitmapKind), nullptr);
    drawFrame(setUpScene({}));
    SwapBuffers(third.dc);
    EXPECT_EQ(third.picture().pixels, reused.pixels);
}

TEST_F(GlContextTest, InvertedLineOverSwappedPictureDrawnTwiceRestoresIt)
{
    HWND hwnd = createGlWindow();
    HDC hdc = GetDC(hwnd);
    ASSERT_NE(createContext(hdc, kWindowKind), nullptr);
    drawFrame(setUpScene({}));
    ASSERT_TRUE(SwapBuffers(hdc));
    const Picture swapped = vtest::captureDC(hdc);
    EXPECT_TRUE(vtest::matchesReference(swapped, kScene, kTolerance));

    // R2_NOT inverts what is on the surface whatever the pen colour, so the same line drawn twice
    // gives back each pixel.
    const int old = SetROP2(hdc, R2_NOT);
    MoveToEx(hdc, 5, 10, nullptr);
    LineTo(hdc, kWidth - 5, kHeight - 10);
    const Picture inverted = vtest::captureDC(hdc);
    // The line runs from (5, 10) to (123, 86), and its midpoint is exactly (64, 48).
    const POINT onLine{kWidth / 2, kHeight / 2};
    // Inverting also sets the top byte, which is not part of the colour, so the mask keeps the low
    // 24 bits.
    EXPECT_EQ(inverted.at(onLine.x, onLine.y), (~swapped.at(onLine.x, onLine.y)) & 0xFFFFFFu);
    MoveToEx(hdc, 5, 10, nullptr);
    LineTo(hdc, kWidth - 5, kHeight - 10);
    SetROP2(hdc, old);
    EXPECT_EQ(vtest::captureDC(hdc).pixels, swapped.pixels);
    ReleaseDC(hwnd, hdc);
}

}  // namespace
