; Velmora hatch patterns. Lengths in hundredths of a millimetre on paper,
; angles in degrees: angle, x0, y0, dx, dy, then dashes (negative = gap, 0 = dot).
*LINES, parallel lines at 45 degrees
45, 0,0, 0,300
*HORIZONTAL, horizontal lines
0, 0,0, 0,300
*CROSS, square cross-hatch
0, 0,0, 0,300
90, 0,0, 0,300
*DIAGONAL CROSS, cross-hatch at 45 degrees
45, 0,0, 0,300
135, 0,0, 0,300
*DASHED, dashed lines at 45 degrees
45, 0,0, 150,300, 300,-150
*DOTS, dots on a square grid
0, 0,0, 0,200, 0,-200
